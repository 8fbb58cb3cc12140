"""Every translatable text in src/ has a finished translation in every shipped
catalogue, with the same placeholders as its English source.

Runs lupdate over the sources into copies of the catalogues, as a maintainer
would, and reads what it reports. English holds only the plural forms.

Usage: check_catalogues.py <lupdate> <source folder> <catalogue>...
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(?:L?n|\d)")


def problems(catalogue):
    found = []
    english = catalogue.name.endswith("_en.ts")
    for context in ET.parse(catalogue).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            numerus = message.get("numerus") == "yes"
            translation = message.find("translation")
            kind = translation.get("type")
            where = f"{name}: {source!r}"
            if kind in ("obsolete", "vanished"):
                found.append(f"{where} is no longer in the sources")
                continue
            if english and not numerus:
                found.append(f"{where} needs no English entry")
                continue
            if kind == "unfinished":
                found.append(f"{where} is not translated")
                continue
            forms = [f.text or "" for f in translation.findall("numerusform")] if numerus \
                else [translation.text or ""]
            wanted = sorted(PLACEHOLDER.findall(source))
            for form in forms:
                if not form:
                    found.append(f"{where} has an empty form")
                elif sorted(PLACEHOLDER.findall(form)) != wanted:
                    found.append(f"{where}: {form!r} does not carry {wanted}")
    return found


def main(lupdate, sources, *catalogues):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for shipped in map(Path, catalogues):
            copy = Path(folder) / shipped.name
            shutil.copy(shipped, copy)
            options = ["-pluralonly"] if shipped.name.endswith("_en.ts") else []
            subprocess.run([lupdate, "-silent", "-locations", "none", *options, sources, "-ts", str(copy)],
                           check=True, timeout=120)
            failures += [f"{shipped.name}: {p}" for p in problems(copy)]
    for failure in failures:
        print(failure)
    print(f"{len(catalogues)} catalogues checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
