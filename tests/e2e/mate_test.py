"""The real program on MATE (X11): the notification area draws the item's
label, the count, beside the app's symbol; a click on it opens the panel under
the top panel, and Escape closes it.

One MATE session serves every test here; each test starts and ends its own
instance of the program.
"""

import unittest

from desktop import ITEM_INTERFACE, gvariant_strings
from hosttest import MIN_CONTRAST, BarHostTest, ItemClickChecks
from mate import Mate
from screen import contrast, lettering, median_colour


class MateTest(ItemClickChecks, BarHostTest):
    name = "mate"
    session = Mate

    def item_drawn(self, picture, changes):
        # The notification area grows leftwards from the clock; the label's words lie apart.
        first, last = changes[0][0], changes[-1][1]
        item = picture.crop((first, 0, last - first + 1, picture.height))
        background = median_colour([item.at(x, y) for y in (0, item.height - 1) for x in range(item.width)])
        bands, colour = lettering(item, background)
        return colour and ((first, last), (bands, colour, background))

    def test_the_label_shows_the_count_and_the_icon_is_the_app_icon(self):
        app, item = self.start_app(days_ago=12)
        self.shot("item")
        self.assertEqual(self.host.label(item), "12 days")
        # The host is known to draw the label: not the number again; and since it
        # draws symbolic icons uncoloured, the full-colour app icon.
        icon = gvariant_strings(self.host.get_property(*item, ITEM_INTERFACE, "IconName") or "")
        self.assertEqual(icon, ["quillmark"])
        bands, colour, background = self.found
        width = self.item[1] - self.item[0] + 1
        # An icon alone is at most as wide as the bar is tall; "12 days" beside it is more.
        self.assertGreater(width, self.tray.height + 12, f"the item is {width} px wide: no room for '12 days'")
        self.assertEqual(len(bands), 1, f"expected the label in one line; saw bands {bands}")
        self.assertGreaterEqual(contrast(colour, background), MIN_CONTRAST,
                                f"the label {colour} does not stand out from the bar {background}")


if __name__ == "__main__":
    unittest.main()
