"""The real program on Budgie 10.10 (its Wayland session on labwc, native
Wayland): the item from budgie-daemon's watcher in the bottom panel, the panel
a click on it opens and a second click closes, and the item's menu on a right
click, as on labwc with Waybar.
"""

import unittest

import labwc_test
from labwc import Budgie

# budgie-panel's tray icons in its default 35 px panel.
ICON_SIZE = 24


class BudgieTest(labwc_test.LabwcTest):
    rig = Budgie
    name = "budgie"
    icon_size = ICON_SIZE


if __name__ == "__main__":
    unittest.main()
