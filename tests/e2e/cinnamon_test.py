"""The real program on Cinnamon (X11, the shell drawn by Mesa's software
renderer): xapp-sn-watcher shows the item as an icon only, so the icon is the
count, legible on the panel; a click on it opens the panel above the bottom
panel, and Escape closes it.

One Cinnamon session serves every test here; each test starts and ends its own
instance of the program.
"""

import unittest

from cinnamon import Cinnamon
from hosttest import BarHostTest, ItemClickChecks, icon_box
from panel_pictures import PanelPictures

# The status applet draws icons this large in the default 40 px panel.
ICON_SIZE = 24


class CinnamonTest(PanelPictures, ItemClickChecks, BarHostTest):
    name = "cinnamon"
    session = Cinnamon

    def item_drawn(self, picture, changes):
        # The status icons grow leftwards: the new one is the leftmost change.
        box = icon_box(picture, changes[0], ICON_SIZE)
        return box and (changes[0], box)

    def test_the_count_is_legible_in_the_panel(self):
        app, item = self.start_app(days_ago=12)
        self.shot("item")
        x, y, size, _ = self.found
        self.tray.crop((x - 4, y - 4, size + 8, size + 8)).save(self.host.artifacts / "cinnamon-icon.png")
        self.assert_count_legible(self.tray, self.found, "Cinnamon panel icon")


if __name__ == "__main__":
    unittest.main()
