"""The Debian package on this machine: apt-get installs it, the program starts from
/usr/bin on a real xfce4-panel and shows its item, the desktop finds its entry, and a
purge leaves nothing of it behind. Needs root; skipped otherwise.

Run inside dbus-run-session. QUILLMARK_DEB names the package to install.
"""

import glob
import os
import subprocess
import unittest
from pathlib import Path

from desktop import TZ, Desktop, wait_for
from desktop import TimeoutError as WaitTimeout

IDENTIFIER = os.environ.get("QUILLMARK_IDENTIFIER", "app.quillmark.Quillmark")


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)


def apt_get(*args):
    """apt-get, waiting for the dpkg lock as the install scripts do: something else
    on the machine may be installing packages."""
    return run("apt-get", "-o", "DPkg::Lock::Timeout=600", *args,
               env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def installed():
    status = run("dpkg-query", "-W", "-f=${Status}", "quillmark")
    return status.returncode == 0 and "installed" in status.stdout.split()


class DebianPackage(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("installing a Debian package needs root")
        if installed():
            result = self.purge()
            self.assertEqual(result.returncode, 0, "the package an earlier run left installed could not be purged: "
                             + result.stdout + result.stderr)
        debs = glob.glob(os.environ["QUILLMARK_DEB"])
        self.assertEqual(len(debs), 1, f"expected one package, found {debs}")
        self.deb = os.path.abspath(debs[0])

    def purge(self):
        return apt_get("purge", "-y", "quillmark")

    def test_lintian_reports_no_error_or_warning(self):
        result = run("lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", self.deb)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")

    def test_install_run_find_and_purge(self):
        result = apt_get("install", "-y", "--no-install-recommends", self.deb)
        self.addCleanup(lambda: installed() and self.purge())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(installed())

        paths = [Path(p) for p in run("dpkg", "-L", "quillmark").stdout.split("\n") if p.startswith("/")]
        files = [p for p in paths if not p.is_dir()]
        for expected in ("/usr/bin/quillmark", f"/usr/share/applications/{IDENTIFIER}.desktop",
                         f"/usr/share/metainfo/{IDENTIFIER}.metainfo.xml",
                         f"/usr/share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg"):
            self.assertIn(Path(expected), files)
        # Folders that other packages ship too stay; the package's own must go.
        shared = {p for p in paths if p.is_dir() and
                  len(run("dpkg-query", "-S", str(p)).stdout.split(":")[0].split(", ")) > 1}

        with Desktop(plugin="systray", tz=TZ) as desktop:
            # The desktop's own lookup of the entry, through XDG_DATA_DIRS.
            lookup = run("/usr/bin/python3", "-c",
                         "import sys, gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio;"
                         "info = Gio.DesktopAppInfo.new(sys.argv[1]);"
                         "print(info.get_filename(), info.get_executable(), info.get_name(), sep='|')"
                         " if info else sys.exit(1)",
                         f"{IDENTIFIER}.desktop", env=dict(desktop.env, XDG_DATA_DIRS="/usr/local/share:/usr/share"))
            self.assertEqual(lookup.returncode, 0, lookup.stderr)
            self.assertEqual(lookup.stdout.strip(),
                             f"/usr/share/applications/{IDENTIFIER}.desktop|quillmark|Quillmark")

            desktop.clear_start_date()
            desktop.start_panel()
            app = desktop.start_app("/usr/bin/quillmark")
            try:
                item = desktop.wait_for_item(app, timeout=20)
                seen = []
                try:
                    wait_for("the label 'Set start date'",
                             lambda: seen.append(desktop.label(item)) or seen[-1] == "Set start date", timeout=10)
                except WaitTimeout:
                    self.fail(f"the item's label is {seen[-1:]}")
                desktop.screenshot("package-installed")
            finally:
                self.assertEqual(desktop.stop_app(app), "", "the program wrote output")

        result = self.purge()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertFalse(installed())
        left = [str(p) for p in paths if p.exists() and p not in shared and not
                (p.is_dir() and run("dpkg-query", "-S", str(p)).returncode == 0)]
        self.assertEqual(left, [], "left behind after the purge")


if __name__ == "__main__":
    unittest.main()
