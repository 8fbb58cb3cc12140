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
from screen import Image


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

    def click(self, x, y, button=1):
        self.xdotool("mousemove", str(x), str(y), "click", str(button))

    def host_menu(self):
        """(x, y, width, height) of a menu the tray host shows (a GTK popup menu), or None."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.desktop.env,
                              capture_output=True, text=True, timeout=patient(10)).stdout
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
            if window == "0x0":
                continue
            props = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=self.desktop.env,
                                   capture_output=True, text=True, timeout=patient(10)).stdout
            if "_NET_WM_WINDOW_TYPE_POPUP_MENU" not in props:
                continue
            info = subprocess.run(["xwininfo", "-id", window], env=self.desktop.env,
                                  capture_output=True, text=True, timeout=patient(10)).stdout
            values = dict(re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info))
            if "Map State: IsViewable" in info and len(values) == 4:
                return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                                      "Width", "Height"))
        return None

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

    def test_a_right_click_on_the_item_shows_its_menu_with_the_panel_open_or_closed(self):
        app, item = self.start(days_ago=12)
        x, y = self.item_center()
        self.click(x, y, button=3)
        wait_for("the host's menu", self.host_menu, timeout=5)
        self.xdotool("key", "Escape")
        wait_for("the menu to close", lambda: self.host_menu() is None, timeout=5)

        self.click(x, y)
        self.wait_shown(app)
        self.click(x, y, button=3)
        self.wait_shown(app, shown=False)
        menu = wait_for("the host's menu with the panel just closed", self.host_menu, timeout=5)
        self.desktop.steady_screenshot("panel-menu-after-open-panel")
        self.assertTrue(menu[0] <= x <= menu[0] + menu[2] and menu[1] > y, f"the menu {menu} is not at the item")
        # The menu has the keyboard too: the panel let go of it first.
        self.xdotool("key", "Escape")
        wait_for("the menu to close", lambda: self.host_menu() is None, timeout=5)
        self.assertEqual(self.desktop.label(item), "12 days")

        # Clicks inside the panel still reach its controls: "Quit Quillmark",
        # the last button at the right.
        self.click(x, y)
        panel = self.wait_shown(app)
        shot = self.desktop.steady_screenshot("panel-before-quit-click")
        self.click(*self.lowest_text(shot, panel))
        self.assertEqual(app.wait(timeout=patient(10)), 0)

    def lowest_text(self, shot, box):
        """The middle of the lowest line of dark text in the right half of box."""
        x, y, width, height = box
        image = Image.load(shot, (x + width // 2, y, width // 2 - 4, height - 4))
        for row in range(image.height - 1, -1, -1):
            dark = [column for column in range(image.width) if sum(image.at(column, row)) < 200]
            if len(dark) > 2:
                return x + width // 2 + sum(dark) // len(dark), y + row - 4
        self.fail("no text in the panel's lower right")


if __name__ == "__main__":
    unittest.main()
