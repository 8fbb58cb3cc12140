"""One instance a session: the real program twice on a real xfce4-panel.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import subprocess
import unittest

from desktop import patient, APP, wait_for
from panel_test import PanelTest

IDENTIFIER = "app.quillmark.Quillmark"


class OneInstance(PanelTest):
    def launch(self, *args):
        app = self.desktop._spawn([APP, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: app.poll() is None and self.desktop.stop_app(app))
        return app

    def ours(self):
        """The tray items of our processes that the host lists."""
        return [entry for entry in self.desktop.registered_items() if entry]

    def assertEndsQuietly(self, app, what):
        wait_for(f"{what} to end", lambda: app.poll() is not None, timeout=20)
        out, err = app.communicate(timeout=patient(5))
        self.assertEqual(app.returncode, 0, f"{what} ended with {app.returncode}: {err!r}")
        self.assertEqual(out + err, b"", f"{what} wrote output")

    def test_a_second_launch_opens_the_panel_of_the_first_and_ends(self):
        first, _ = self.start(days_ago=12)
        self.assertIsNone(self.panel_geometry(first))

        second = self.launch()
        self.assertEndsQuietly(second, "the second launch")
        self.wait_shown(first)
        self.assertEqual(len(self.ours()), 1, "a second item appeared")
        self.assertIsNone(first.poll(), "the first instance ended")
        self.desktop.screenshot("instance-second-launch")

        # Once more while the panel is open: it stays open.
        third = self.launch()
        self.assertEndsQuietly(third, "the third launch")
        self.assertIsNotNone(self.panel_geometry(first))

    def test_two_launches_at_the_same_moment_leave_one_running(self):
        self.desktop.write_start_date(0)
        self.desktop.start_panel()
        apps = [self.launch(), self.launch()]
        wait_for("one launch to end", lambda: any(app.poll() is not None for app in apps), timeout=20)
        ended = [app for app in apps if app.poll() is not None]
        running = [app for app in apps if app.poll() is None]
        self.assertEqual((len(ended), len(running)), (1, 1))
        self.assertEndsQuietly(ended[0], "the other launch")
        self.desktop.wait_for_item(running[0])
        self.assertEqual(len(self.ours()), 1)
        self.assertTrue(self.desktop.has_owner(IDENTIFIER))

    def test_replace_takes_over_from_the_running_instance(self):
        first, _ = self.start(days_ago=3)
        second = self.launch("--replace")
        self.assertEndsQuietly(first, "the replaced instance")
        self.desktop.wait_for_item(second)
        self.assertEqual(len(self.ours()), 1)
        self.assertIsNone(self.panel_geometry(second))


if __name__ == "__main__":
    unittest.main()
