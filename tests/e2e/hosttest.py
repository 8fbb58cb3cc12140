"""What the Plasma and sway tests share: timing, the program's life, and how
the count must read in a tray icon."""

import sys
import time
import unittest

from desktop import APP, noon_days_ago, wait_for
from screen import IconReading, column_groups

# The count must fill this share of the icon's height, in one line ...
MIN_LETTERING_HEIGHT = 0.5
# ... in a colour that stands out from the bar (WCAG's minimum for large text).
MIN_CONTRAST = 3.0


# How long a bar must show the same picture before it counts as drawn.
STEADY_SECONDS = 1.0


class HostTest(unittest.TestCase):
    host = None  # the desktop the test runs on

    def setUp(self):
        self.started = time.monotonic()

    def tearDown(self):
        print(f"\n{self.id()}: {time.monotonic() - self.started:.1f} s", file=sys.stderr)

    def start_app(self, days_ago=None):
        """Starts the program with a start date days_ago days back, or none (first run)."""
        if days_ago is None:
            self.host.clear_start_date()
        else:
            self.host.write_start_date(noon_days_ago(days_ago))
        app = self.host.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.host.stop_app(app))
        item = self.host.wait_for_item(app, timeout=20)
        return app, item

    def settled(self, shoot, what):
        """The first of shoot()'s pictures that equals the one before it."""
        last = []

        def same():
            picture = shoot()
            equal = last and last[-1].pixels == picture.pixels
            last.append(picture)
            return equal and picture
        return self.wait_until(f"{what} to settle", same, timeout=30)

    def find_icon(self, shoot, before, size):
        """The new item's icon in a bar, once it is drawn: (picture of the bar, icon's square in it).
        shoot() takes the bar's picture; before is the bar without the item; the new item
        is the leftmost change (the clock may change on the right). Bars animate a new
        item in, so the icon counts as drawn once it has stayed the same for a second."""
        last = []

        def drawn():
            picture = shoot()
            now = time.monotonic()
            if not last or last[-1][0].pixels != picture.pixels:
                last.append((picture, now))
            settled = now - last[-1][1] >= STEADY_SECONDS
            groups = column_groups(picture, before)
            if not settled or not groups:
                return None
            first, final = groups[0]
            box = ((first + final + 1) // 2 - size // 2, (picture.height - size) // 2, size, size)
            return IconReading(picture, box).drawn() and (picture, box)
        return self.wait_until("the item's icon to be drawn in the bar", drawn, timeout=20)

    def assert_count_legible(self, image, box, what):
        reading = IconReading(image, box)
        self.assertEqual(len(reading.bands), 1,
                         f"{what}: expected the number alone, in one line of large lettering; saw {reading}")
        self.assertGreaterEqual(reading.tallest, MIN_LETTERING_HEIGHT * reading.size,
                                f"{what}: expected lettering at least {MIN_LETTERING_HEIGHT:.0%} of the icon's "
                                f"height; saw {reading}")
        self.assertGreaterEqual(reading.contrast, MIN_CONTRAST,
                                f"{what}: expected lettering that contrasts with the bar; saw {reading}")

    def wait_until(self, what, predicate, timeout=5):
        return wait_for(what, predicate, timeout=timeout, interval=0.05)
