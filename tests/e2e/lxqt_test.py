"""The real program on LXQt (X11, lxqt-panel): the Status Notifier plugin shows
the item as an icon only, so the icon is the count, legible on the panel; a
click on it opens the panel above the bottom panel and Escape closes it, and
a right click shows the item's menu.

One LXQt session serves every test here; each test starts and ends its own
instance of the program.
"""

import unittest

from hosttest import BarHostTest, ItemClickChecks, icon_box
from lxqt import Lxqt
from panel_pictures import LxqtConf, PanelPictures
from screen import Image

# The plugin's icons in the default 32 px panel.
ICON_SIZE = 22


class LxqtTest(PanelPictures, ItemClickChecks, BarHostTest):
    name = "lxqt"
    font_setting = LxqtConf
    session = Lxqt

    def item_drawn(self, picture, changes):
        # The plugin's icons grow leftwards: the new one is the leftmost change.
        box = icon_box(picture, changes[0], ICON_SIZE)
        return box and (changes[0], box)

    def test_the_count_is_legible_in_the_panel(self):
        app, item = self.start_app(days_ago=12)
        self.shot("item")
        x, y, size, _ = self.found
        self.tray.crop((x - 4, y - 4, size + 8, size + 8)).save(self.host.artifacts / "lxqt-icon.png")
        self.assert_count_legible(self.tray, self.found, "LXQt panel icon")

    def test_a_right_click_shows_the_items_menu(self):
        app, item = self.start_app(days_ago=12)
        bar = self.host.shown_panel_window()
        # The menu opens above the bottom panel, by the item.
        area = (self.centre[0] - 300, 0, 600, bar[1])
        area = (max(0, area[0]), 0, min(area[2], bar[2] - max(0, area[0])), bar[1])
        quiet = Image.load(self.shot("menu-before"), area)
        self.host.click(*self.centre, button=3)

        def menu():
            shot = Image.load(self.shot("menu"), area)
            rows = [y for y in range(0, shot.height, 2)
                    if any(shot.at(x, y) != quiet.at(x, y) for x in range(0, shot.width, 4))]
            return len(rows) * 2 > 150 and rows
        rows = self.wait_until("the item's menu to show", menu, timeout=10)
        self.assertGreaterEqual(max(rows), bar[1] - 40, "the menu does not open at the bottom panel")
        self.assertEqual(self.panels(), [], "a right click opened the panel")
        self.host.key("Escape")
        self.wait_until("the menu to close", lambda: Image.load(self.shot("menu-closed"), area).pixels == quiet.pixels,
                        timeout=10)


if __name__ == "__main__":
    unittest.main()
