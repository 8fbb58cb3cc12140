#!/usr/bin/env python3
"""Certificates for the loopback HTTPS servers of the tests and benchmarks, made
with openssl: a CA, and a server certificate it signs.

  certificates.py DIR [--ca CA_DIR] [--cn NAME] [--san SAN]

writes DIR/server.key and DIR/server.pem, signed by the CA in CA_DIR (ca.key and
ca.pem), which is made in DIR when --ca is not given. The certificate's subject
is CN=NAME (default 127.0.0.1) and its subjectAltName SAN (default
IP:127.0.0.1; an empty SAN leaves the extension out). Both last two days.
"""

import argparse
import subprocess
import sys
from pathlib import Path

EC = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def openssl(work, *args):
    result = subprocess.run(["openssl", *args], cwd=work, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise RuntimeError(f"openssl {' '.join(args)}: {result.stdout}{result.stderr}")


def make_ca(work):
    openssl(work, "req", "-x509", *EC, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Quillmark Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign")


def make_server(work, ca_dir, common_name="127.0.0.1", subject_alt_name="IP:127.0.0.1"):
    extensions = ("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n")
    if subject_alt_name:
        extensions += f"subjectAltName={subject_alt_name}\n"
    (work / "server.ext").write_text(extensions)
    openssl(work, "req", *EC, "-keyout", "server.key", "-out", "server.csr", "-subj", f"/CN={common_name}")
    openssl(work, "x509", "-req", "-in", "server.csr", "-CA", str(ca_dir / "ca.pem"),
            "-CAkey", str(ca_dir / "ca.key"), "-CAcreateserial", "-out", "server.pem", "-days", "2",
            "-extfile", "server.ext")


def make(work, ca_dir=None, common_name="127.0.0.1", subject_alt_name="IP:127.0.0.1"):
    """The server certificate in work, and the CA too unless ca_dir holds one."""
    work = Path(work)
    work.mkdir(parents=True, exist_ok=True)
    if ca_dir is None:
        make_ca(work)
        ca_dir = work
    make_server(work, Path(ca_dir).resolve(), common_name, subject_alt_name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dir")
    parser.add_argument("--ca", help="the folder of an existing CA (ca.pem, ca.key)")
    parser.add_argument("--cn", default="127.0.0.1")
    parser.add_argument("--san", default="IP:127.0.0.1")
    args = parser.parse_args()
    try:
        make(args.dir, args.ca, args.cn, args.san)
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
        sys.exit(f"certificates.py: {error}")


if __name__ == "__main__":
    main()
