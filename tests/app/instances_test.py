"""The real program started many times at once, with and without --replace, on
a bus of its own: once the starts settle, one process runs each counter."""

import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

APP = os.environ["QUILLMARK_BIN"]
NAME = "app.quillmark.Quillmark"


class Instances(unittest.TestCase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="quillmark-instances-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.home)])
        runtime = self.home / "run"
        runtime.mkdir(mode=0o700)
        config = self.home / "config/quillmark/preferences.json"
        config.parent.mkdir(parents=True)
        config.write_text('{"startDate": {"date": 1760000000}}\n')
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(bus.wait)
        self.addCleanup(bus.terminate)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "XDG_RUNTIME_DIR": str(runtime),
            "QT_QPA_PLATFORM": "offscreen",
            "LANG": "C.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().decode().strip(),
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
        }
        self.procs = []
        self.addCleanup(self.end_all)

    def end_all(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait()

    def start_together(self, count, *args):
        started = [subprocess.Popen([APP, *args], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL) for _ in range(count)]
        self.procs += started
        return started

    def running(self):
        return [proc for proc in self.procs if proc.poll() is None]

    def owner(self):
        """The process that holds the counter's bus name, or None."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                              "--object-path", "/org/freedesktop/DBus", "--method",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", NAME],
                             env=self.env, capture_output=True, text=True, timeout=30).stdout
        return int(out.split()[-1].rstrip(",)")) if out.strip() else None

    def settle(self, what):
        """Waits until one process runs and holds the name; gives it."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            alive = self.running()
            if len(alive) == 1 and self.owner() == alive[0].pid:
                return alive[0]
            time.sleep(0.1)
        self.fail(f"{what}: {len(self.running())} processes still run "
                  f"({[p.pid for p in self.running()]}), the name is held by {self.owner()}")

    def test_starts_at_the_same_moment_leave_one_process(self):
        for round in range(10):
            for args in (("--replace",), ()):
                self.start_together(4, *args)
                self.settle(f"round {round}, four starts {' '.join(args) or 'without options'}")

    def test_a_replace_after_the_rest_have_settled_is_the_one_that_stays(self):
        self.start_together(3, "--replace")
        first = self.settle("three starts with --replace")
        newest = self.start_together(1, "--replace")[0]
        self.assertIs(self.settle("one more --replace"), newest)
        self.assertIsNotNone(first.poll())


if __name__ == "__main__":
    unittest.main()
