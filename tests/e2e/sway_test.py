"""The real program on sway + waybar (native Wayland): the count in waybar's
tray, and the panel a click on it opens, driven by a real (virtual) pointer.

Each test runs on a session of its own: sway starts in about a second.
"""

import unittest

from hosttest import WaybarHostTest
from panel_pictures import PanelPictures
from sway import BAR_HEIGHT, HEIGHT, ICON_SIZE, WIDTH, Sway

PANEL_WIDTH = 280


class SwayTest(PanelPictures, WaybarHostTest):
    rig = Sway
    name = "sway"
    icon_size = ICON_SIZE

    def panel(self):
        windows = self.host.windows_of(self.app.pid)
        return windows[0] if windows else None

    def panel_box(self):
        node = self.panel()
        return node and tuple(node["rect"][key] for key in ("x", "y", "width", "height"))

    def wait_panel(self, shown=True):
        if shown:
            return self.wait_until("the panel to open", self.panel)
        return self.wait_until("the panel to close", lambda: self.panel() is None)

    def assert_floating_panel(self, node, what):
        rect = node["rect"]
        shape = f"{'floating' if node['is_floating'] else 'tiled'} at {rect}"
        self.assertTrue(node["is_floating"], f"{what}: expected a small floating panel, not a tiled window; "
                                             f"it is {shape}")
        self.assertLessEqual(abs(rect["width"] - PANEL_WIDTH), 4,
                             f"{what}: expected the panel {PANEL_WIDTH} px wide; it is {shape}")
        centre = (rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)
        middle = (WIDTH / 2, (BAR_HEIGHT + HEIGHT) / 2)
        self.assertTrue(abs(centre[0] - middle[0]) <= 20 and abs(centre[1] - middle[1]) <= 40,
                        f"{what}: expected sway to centre the panel; it is {shape}")

    def test_the_count_is_legible_in_waybars_tray(self):
        self.assert_count_legible_in_the_bar()

    def test_clicks_on_the_item_toggle_a_floating_panel(self):
        self.start_app(days_ago=12)
        self.assertIsNone(self.panel(), "the panel opened by itself with a start date stored")
        self.host.click(*self.icon)
        node = self.wait_panel()
        self.host.screenshot("sway-panel-open")
        self.assert_floating_panel(node, "after a click on the item")

        for round in range(3):
            self.host.click(*self.icon)
            self.wait_panel(shown=False)
            self.host.click(*self.icon)
            self.assert_floating_panel(self.wait_panel(), f"round {round}")

        # The empty workspace, far from the centred panel.
        self.host.click(100, HEIGHT - 100)
        self.wait_panel(shown=False)
        self.assert_item_reopens_and_escape_closes()

    def test_first_run_opens_a_floating_panel(self):
        self.start_app(days_ago=None)
        node = self.wait_panel()
        self.host.screenshot("sway-first-run")
        self.assert_floating_panel(node, "first run")


if __name__ == "__main__":
    unittest.main()
