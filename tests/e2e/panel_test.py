"""The panel under the tray item, with the real program on a real xfce4-panel.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import os
import re
import subprocess
import sys
import time
import unittest
from pathlib import Path

from desktop import patient, APP, TZ, Desktop, TimeoutError, noon_days_ago, wait_for


class PanelTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(plugin="systray", tz=TZ).__enter__()
        self.addCleanup(self.desktop.close)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.desktop.env, capture_output=True,
                              text=True, timeout=patient(10)).stdout

    def panel_geometry(self, app):
        """(x, y, width, height) of the program's visible window, the panel, or None."""
        windows = self.xdotool("search", "--onlyvisible", "--pid", str(app.pid)).split()
        if not windows:
            return None
        out = self.xdotool("getwindowgeometry", windows[0])
        position = re.search(r"Position: (-?\d+),(-?\d+)", out)
        size = re.search(r"Geometry: (\d+)x(\d+)", out)
        if not position or not size:
            return None
        return tuple(int(v) for v in position.groups() + size.groups())

    def item_center(self):
        """Where the tray plugin draws the item: the middle of its wrapper window in the bar."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.desktop.env,
                              capture_output=True, text=True, timeout=patient(10)).stdout
        for line in tree.splitlines():
            found = re.search(r'"wrapper-2\.0": \("wrapper-2\.0".*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                              line)
            if found:
                w, h, x, y = (int(v) for v in found.groups())
                if x >= 0 and y >= 0:
                    return x + w // 2, y + h // 2
        self.fail("no tray plugin window in the bar")

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def open_panel(self, app):
        """Clicks the item until the panel shows: the tray may take a moment to put the
        new item where its plugin window is."""
        x, y = self.item_center()
        for _ in range(5):
            self.click(x, y)
            try:
                return wait_for("the panel to open", lambda: self.panel_geometry(app), timeout=5)
            except TimeoutError:
                continue
        self.fail("the panel did not open on a click on the item")

    def start(self, days_ago=None):
        if days_ago is not None:
            self.desktop.write_start_date(noon_days_ago(days_ago))
        self.desktop.start_panel()
        app = self.desktop.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.desktop.stop_app(app))
        item = self.desktop.wait_for_item(app)
        return app, item

    def wait_shown(self, app, shown=True):
        return wait_for("the panel to " + ("open" if shown else "close"),
                        lambda: (self.panel_geometry(app) or False) if shown
                        else self.panel_geometry(app) is None, timeout=5, interval=0.02)


class PanelFirstRun(PanelTest):
    def test_the_panel_opens_by_itself_and_return_starts_counting(self):
        app, item = self.start()
        registered = time.monotonic()
        welcome = self.wait_shown(app)
        # A figure, not a limit: bench/views measures how fast the panel opens.
        print(f"\nthe panel opened {time.monotonic() - registered:.2f} s after the item", file=sys.stderr)
        self.assertEqual(welcome[2], 280)
        self.desktop.steady_screenshot("panel-welcome")

        # The panel has the keyboard: Return is "Start counting".
        self.xdotool("key", "Return")
        wait_for("the title 0 days", lambda: self.desktop.label(item) == "0 days", timeout=5)
        entry = Path(self.desktop.env["XDG_CONFIG_HOME"]) / "autostart/quillmark.desktop"
        wait_for("the autostart entry", entry.exists, timeout=5)
        self.assertIn(f'\nExec="{os.path.realpath(APP)}" --autostart\n', entry.read_text())

        # The panel stays open, now with the main view, re-sized to it.
        main = wait_for("the panel to grow", lambda: (g := self.panel_geometry(app)) and g[3] > welcome[3] and g,
                        timeout=5)
        self.assertEqual(main[2], 280)
        self.desktop.steady_screenshot("panel-main")
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")


class PanelClicks(PanelTest):
    def test_clicks_on_the_item_toggle_the_panel_and_a_click_outside_closes_it(self):
        app, item = self.start(days_ago=12)
        time.sleep(1.0)
        self.assertIsNone(self.panel_geometry(app), "the panel opened by itself with a date stored")

        x, y = self.item_center()
        self.click(x, y)
        opened = self.wait_shown(app)
        self.assertGreater(opened[1], y, "the panel is not below the click")
        self.assertEqual(opened[2], 280)
        self.desktop.steady_screenshot("panel-main-from-click")

        # The click lands in the panel's grab: it closes the panel and reaches nobody else.
        self.click(x, y)
        self.wait_shown(app, shown=False)
        time.sleep(1.0)
        self.assertIsNone(self.panel_geometry(app), "the click on the item opened the panel again")

        self.click(x, y)
        self.wait_shown(app)
        self.click(500, 450)
        self.wait_shown(app, shown=False)
        self.assertEqual(self.desktop.label(item), "12 days")
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")


if __name__ == "__main__":
    unittest.main()
