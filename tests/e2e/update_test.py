"""Update checking with the real program on a real xfce4-panel: a build of the
program whose feed is an HTTPS server on loopback, trusted through a CA made
here, and whose opener for download addresses is a stand-in on its PATH.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from desktop import APP, noon_days_ago, patient, wait_for
from desktop import TimeoutError as WaitTimeout
from panel_test import PanelTest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "update"))
import certificates  # noqa: E402

FEED_PORT = int(os.environ.get("QUILLMARK_FEED_PORT", "47443"))
FEED_CA = Path(os.environ.get("QUILLMARK_FEED_CA", "e2e-feed/ca.pem"))
FEED_SERVER = os.environ.get("QUILLMARK_FEED_SERVER",
                             str(Path(__file__).resolve().parents[1] / "update/feed_server.py"))
DOWNLOAD = "https://example.org/Quillmark-1.4.tar.gz"
LABEL = "12 days"
MARKED = LABEL + " \u25CF"
ACCENT = (226, 86, 43)
BAR = (0, 0, 1024, 30)  # the panel along the top of the desktop's screen
FIRST_CHECK = 10.0  # seconds after launch


def read_lines(path):
    """The JSON values of a file with one a line; none while it does not exist."""
    return [json.loads(line) for line in path.read_text().splitlines()] if path.exists() else []


class UpdateTest(PanelTest):
    def setUp(self):
        super().setUp()
        work = tempfile.TemporaryDirectory(prefix="quillmark-feed-")
        self.addCleanup(work.cleanup)
        self.work = Path(work.name)
        self.opened = self.work / "opened.jsonl"

    def make_certificates(self):
        """A CA at the path the program trusts, and a certificate for 127.0.0.1 signed by it."""
        certificates.make(self.work)
        FEED_CA.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(self.work / "ca.pem", FEED_CA)

    def start_feed(self, build):
        self.make_certificates()
        feed = {"version": "1.4", "build": build, "notes": "Faster", "url": DOWNLOAD}
        replies = {"/version.json": {"status": 200, "body": json.dumps(feed)}}
        (self.work / "replies.json").write_text(json.dumps(replies))
        errors = []

        def started():
            """The feed server once it listens on the program's port. Another run of these
            tests on this machine may hold the port for a while: then it is tried again."""
            server = subprocess.Popen(
                [sys.executable, FEED_SERVER, "--cert", "server.pem", "--key", "server.key",
                 "--control", str(self.work), "--port", str(FEED_PORT)],
                cwd=self.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                text=True)
            if server.stdout.readline().strip() == str(FEED_PORT):
                return server
            errors[:] = [server.communicate(timeout=patient(5))[1]]
            if "Address already in use" not in errors[0]:
                self.fail("the feed server did not start: " + errors[0])
            return None
        try:
            server = wait_for(f"port {FEED_PORT} to be free for the feed", started, timeout=60, interval=1)
        except WaitTimeout:
            self.fail("the feed server did not start: " + "".join(errors))

        def stop():
            server.terminate()
            server.communicate(timeout=patient(5))
        self.addCleanup(stop)

    def install_opener(self):
        """A stand-in xdg-open that records each call's arguments as one JSON line."""
        bin_dir = self.work / "bin"
        bin_dir.mkdir()
        opener = bin_dir / "xdg-open"
        opener.write_text(f"#!{sys.executable}\n"
                          "import json, sys\n"
                          f"with open({str(self.opened)!r}, 'a') as f:\n"
                          "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n")
        opener.chmod(0o755)
        return bin_dir

    def launch(self, build):
        """The program with 12 days counted, a feed offering `build`, and the stand-in opener.
        Returns the program, its tray item and the monotonic time of its launch."""
        self.start_feed(build)
        self.desktop.write_start_date(noon_days_ago(12))
        self.desktop.start_panel()
        # Only the program is started from here on: it finds the stand-in first.
        self.desktop.env["PATH"] = f"{self.install_opener()}:{self.desktop.env['PATH']}"
        launched = time.monotonic()
        app = self.desktop.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.desktop.stop_app(app))
        item = self.desktop.wait_for_item(app)
        self.assertEqual(self.label(item), LABEL)
        return app, item, launched

    def label(self, item):
        return self.desktop.label(item)

    def requests(self):
        return read_lines(self.work / "requests.jsonl")

    def assertOneFeedRequest(self):
        requests = self.requests()
        self.assertEqual([r["requestLine"] for r in requests], ["GET /version.json HTTP/1.1"])
        agents = [v for k, v in requests[0]["headers"] if k.lower() == "user-agent"]
        self.assertEqual(agents, ["Quillmark/1.3"])

    def opener_calls(self):
        return read_lines(self.opened)

    def accent_pixels(self, screenshot, geometry):
        """How many pixels inside (x, y, width, height) are drawn in the update accent colour."""
        x, y, w, h = geometry
        crop = ["-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8"]
        raw = subprocess.run(["convert", str(screenshot), *crop, "rgb:-"], check=True,
                             capture_output=True, timeout=patient(20)).stdout
        return sum(1 for i in range(0, len(raw), 3)
                   if sum(abs(c - a) for c, a in zip(raw[i:i + 3], ACCENT)) <= 30)

    def stop(self, app):
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")

    def assertExchangeRanInAChild(self, app):
        """The program itself never maps Qt's network module nor the TLS
        libraries, and no exchange child outlives its check."""
        maps = Path(f"/proc/{app.pid}/maps").read_text()
        for library in ("libQt6Network.so", "libssl.so", "libcrypto.so", "libqopensslbackend.so"):
            self.assertNotIn(library, maps)
        children = Path(f"/proc/{app.pid}/task/{app.pid}/children")
        wait_for("the exchange child to end", lambda: children.read_text().split() == [], timeout=5)


class UpdateOffer(UpdateTest):
    def test_a_newer_build_marks_the_title_and_return_in_the_panel_opens_the_download(self):
        app, item, launched = self.launch(build=12)
        wait_for(f"the title {MARKED!r}", lambda: self.label(item) == MARKED,
                 timeout=launched + FIRST_CHECK + 5 - time.monotonic())
        self.assertOneFeedRequest()
        self.assertExchangeRanInAChild(app)
        # This host shows the title as an icon: the dot is drawn there too.
        wait_for("the dot in the bar", lambda: self.accent_pixels(
            self.desktop.screenshot("title-update-dot"), BAR), timeout=3, interval=0.2)

        x, y = self.item_center()
        self.click(x, y)
        panel = self.wait_shown(app)
        time.sleep(0.3)
        shot = self.desktop.screenshot("panel-update-offer")
        self.assertGreater(self.accent_pixels(shot, panel), 20, "no offer headline in the panel")

        # "Download update" is the panel's default button.
        self.xdotool("key", "Return")
        wait_for("the opener to be called", self.opener_calls, timeout=5)
        time.sleep(0.5)
        self.assertEqual(self.opener_calls(), [[DOWNLOAD]])
        self.assertEqual(self.label(item), MARKED, "the download changed the offer")
        self.stop(app)


class UpdateNotNewer(UpdateTest):
    def test_a_build_that_is_not_newer_leaves_the_title_plain(self):
        app, item, launched = self.launch(build=11)
        prefs = Path(self.desktop.env["XDG_CONFIG_HOME"]) / "quillmark/preferences.json"
        # The reply was read when its time is stored; a failed check would store nothing.
        wait_for("the check's time to be stored", lambda: "lastUpdateCheck" in prefs.read_text(),
                 timeout=launched + FIRST_CHECK + 5 - time.monotonic())
        time.sleep(max(0.5, launched + FIRST_CHECK + 3 - time.monotonic()))
        self.assertOneFeedRequest()
        self.assertEqual(self.label(item), LABEL)
        self.assertExchangeRanInAChild(app)
        self.stop(app)


if __name__ == "__main__":
    unittest.main()
