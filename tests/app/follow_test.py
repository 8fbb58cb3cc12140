"""The real program's --follow for status bars: a line at once, one more when the
stored start date changes, and a clean end when the output closes or fails."""

import json
import os
import select
import subprocess
import tempfile
import unittest
from pathlib import Path

from command_line_test import APP, NOW, libfaketime

DAY = 86400
NOON = 1797422400.0  # 2026-12-16 12:00 UTC, the faked now


def prefs_text(start):
    return json.dumps({"startDate": {"date": start}}) + "\n"


class FollowTest(unittest.TestCase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="quillmark-follow-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.home)])
        self.prefs = self.home / "config/quillmark/preferences.json"
        self.prefs.parent.mkdir(parents=True)

    def start(self, *args, stdout=subprocess.PIPE):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "TZ": "UTC",
            "LANG": "en_US.UTF-8",
            "LC_ALL": "en_US.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + str(self.home / "no-bus"),
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + str(self.home / "no-system-bus"),
            "LD_PRELOAD": libfaketime(),
            "FAKETIME": "@" + NOW,
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
        }
        proc = subprocess.Popen([APP, *args], env=env, stdout=stdout, stderr=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def read_line(self, proc, timeout=30):
        ready, _, _ = select.select([proc.stdout], [], [], timeout)
        self.assertTrue(ready, "no line came")
        return proc.stdout.readline().decode()

    def test_a_line_at_once_and_one_for_each_new_start_date_written_by_hand(self):
        self.prefs.write_text(prefs_text(NOON - 12 * DAY))
        proc = self.start("--print=json", "--follow")
        first = json.loads(self.read_line(proc))
        self.assertEqual((first["text"], first["class"]), ("12 days", "counting"))

        # Replaced, as the running program and editors do it.
        fresh = self.prefs.with_name("preferences.json.new")
        fresh.write_text(prefs_text(NOON - 40 * DAY))
        fresh.rename(self.prefs)
        self.assertEqual(json.loads(self.read_line(proc))["text"], "40 days")
        # Edited in place; then removed: no start date, and nothing written back.
        self.prefs.write_text(prefs_text(NOON - 3 * DAY))
        self.assertEqual(json.loads(self.read_line(proc))["text"], "3 days")
        self.prefs.unlink()
        self.assertEqual(json.loads(self.read_line(proc))["class"], "unset")
        # A write back would have come before the line that reads the file.
        self.assertFalse(self.prefs.exists(), "--follow wrote the preferences file")
        self.assertIsNone(proc.poll())

    def test_it_ends_with_status_0_and_a_line_when_the_reader_goes(self):
        self.prefs.write_text(prefs_text(NOON - 12 * DAY))
        proc = self.start("--print", "--follow")
        self.assertEqual(self.read_line(proc), "12 days\n")
        proc.stdout.close()
        self.assertEqual(proc.wait(timeout=30), 0)
        self.assertEqual(proc.stderr.read().decode(), "quillmark: the output was closed\n")

    def test_a_full_output_ends_it_with_status_1_and_a_line(self):
        with open("/dev/full", "wb") as full:
            proc = self.start("--print", "--follow", stdout=full)
            self.assertEqual(proc.wait(timeout=30), 1)
        self.assertEqual(proc.stderr.read().decode(),
                         "quillmark: cannot write the title: No space left on device\n")

    def test_follow_goes_with_print_only(self):
        for args in (["--follow"], ["--follow", "--replace"], ["--version", "--follow"]):
            with self.subTest(args=args):
                proc = self.start(*args)
                out, err = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(out, b"")
                self.assertIn(b"quillmark: ", err)


if __name__ == "__main__":
    unittest.main()
