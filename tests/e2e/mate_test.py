"""The real program on MATE (X11): the notification area draws the item's
label, the count, beside the app's symbol; a click on it opens the panel under
the top panel, and Escape closes it; the form picked for the label in the
item's menu is what it shows.

One MATE session serves every test here; each test starts and ends its own
instance of the program.
"""

import json
import unittest
from datetime import date

from desktop import APP, ITEM_INTERFACE, gvariant_strings, today, wait_for
from hosttest import MIN_CONTRAST, BarHostTest, ItemClickChecks
from mate import Mate
from panel_pictures import PanelPictures
from screen import contrast, lettering, median_colour


class MateTest(PanelPictures, ItemClickChecks, BarHostTest):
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

    def test_a_form_picked_in_the_menu_is_what_the_label_shows_from_then_on(self):
        # A year and a month before today, on a day every month has.
        now = today()
        month = now.month - 1 or 12
        start = date(now.year - 1 - (now.month == 1), month, min(now.day, 28))
        days = (now - start).days
        weeks = f"{days // 7} wks" + (f", {days % 7} day" + "s" * (days % 7 > 1) if days % 7 else "")
        extra = now.day - start.day
        forms = {"weeksAndDays": weeks, "yearsMonthsDays": "1y 1m" + (f" {extra}d" if extra else "")}
        app, item = self.start_app(days_ago=days)
        self.assertEqual(self.host.label(item), f"{days} days")
        for stored, form in forms.items():
            with self.subTest(form=form):
                wait_for(f"the menu entry {form!r}", lambda: self.host.pick_menu_entry(item, form))
                wait_for(f"the label {form!r}", lambda: self.host.label(item) == form, timeout=5)
                self.assertEqual(json.loads(self.host.preferences_text()).get("showInBar"), stored)
                self.host.steady_screenshot(f"{self.name}-bar-form-{stored}")
        self.assertEqual(self.host.stop_app(app), "", "the program wrote output")

        # The next start shows the form picked last.
        app = self.host.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.host.stop_app(app))
        item = self.host.wait_for_item(app, timeout=20)
        last = forms["yearsMonthsDays"]
        wait_for(f"the label {last!r}", lambda: self.host.label(item) == last, timeout=5)


if __name__ == "__main__":
    unittest.main()
