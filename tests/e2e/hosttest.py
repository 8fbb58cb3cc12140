"""What the tests on tray hosts share: the desktop's session, timing, the
program's life, and how the count must read in a tray icon."""

import sys
import time
import unittest

from desktop import APP, noon_days_ago, wait_for
from screen import IconReading, Image, column_groups

# The count must fill this share of the icon's height, in one line ...
MIN_LETTERING_HEIGHT = 0.5
# ... in a colour that stands out from the bar (WCAG's minimum for large text).
MIN_CONTRAST = 3.0


# How long a bar must show the same picture before it counts as drawn.
STEADY_SECONDS = 1.0


def icon_box(picture, columns, size):
    """The square of an icon size px large centred on the columns of a bar's
    picture, if anything is drawn in it."""
    first, final = columns
    box = ((first + final + 1) // 2 - size // 2, (picture.height - size) // 2, size, size)
    return IconReading(picture, box).drawn() and box


_sessions = {}


def shared_session(rig):
    """The one session of a rig (its class) that serves every test of the module:
    started at the first call, closed with the module."""
    if rig not in _sessions:
        started = time.monotonic()
        _sessions[rig] = rig().__enter__()
        unittest.addModuleCleanup(lambda: _sessions.pop(rig).close())
        print(f"\n{rig.__name__} up in {time.monotonic() - started:.1f} s", file=sys.stderr)
    return _sessions[rig]


class HostTest(unittest.TestCase):
    host = None  # the desktop the test runs on
    session = None  # a rig whose one session serves the module, if the tests share one

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.session:
            cls.host = shared_session(cls.session)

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

    def find_item(self, shoot, before, accept):
        """A new item in a bar once it is drawn: accept(picture, changes), once truthy, where
        changes are the spans (first x, last x) of columns that changed, left to right.
        shoot() takes the bar's picture; before is the bar without the item. Bars animate
        a new item in, so it counts as drawn once it has stayed the same for a second."""
        last = []

        def drawn():
            picture = shoot()
            now = time.monotonic()
            if not last or last[-1][0].pixels != picture.pixels:
                last.append((picture, now))
            settled = now - last[-1][1] >= STEADY_SECONDS
            groups = column_groups(picture, before)
            return settled and groups and accept(picture, groups)
        return self.wait_until("the item to be drawn in the bar", drawn, timeout=20)

    def find_icon(self, shoot, before, size):
        """The new item's icon in a bar, once it is drawn: (picture of the bar, icon's square in it).
        The new item is the leftmost change (the clock may change on the right)."""
        return self.find_item(shoot, before, lambda picture, changes: (
            (box := icon_box(picture, changes[0], size)) and (picture, box)))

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

    def panels(self):
        """The program's open panels, as the X server lists them."""
        return self.host.windows_of_class("quillmark")

    def wait_panel(self, shown=True, timeout=5):
        if shown:
            return self.wait_until("the panel to open", lambda: (p := self.panels()) and p[0], timeout)
        return self.wait_until("the panel to close", lambda: not self.panels(), timeout)

    def assert_item_reopens_and_escape_closes(self):
        """After a click elsewhere closed the panel, a click on the item (self.icon)
        opens it again and Escape closes it."""
        # The pointer's way back to the bar: a click that follows at once counts
        # as the same one that closed the panel.
        time.sleep(0.8)
        self.host.click(*self.icon)
        self.wait_panel()
        self.host.key("Escape")
        self.wait_panel(shown=False)


class BarHostTest(HostTest):
    """A host whose bar runs along the top or bottom of an X screen (an
    XSession): finds the new item in the bar and clicks it with the real pointer."""

    name = None  # prefix of the screenshots

    def shot(self, name):
        return self.host.screenshot(f"{self.name}-{name}")

    def item_drawn(self, picture, changes):
        """Where the new item is in the tray's picture, given the spans of columns that changed,
        once it is drawn: ((first x, last x), what the host's test measured), else None."""
        raise NotImplementedError

    def start_app(self, days_ago=None):
        """Starts the program and finds its item in the tray (host.tray_box(), which leaves out
        the clock) by item_drawn. Keeps the tray's picture (self.tray), the item's columns in
        screen coordinates (self.item), its centre (self.centre) and what item_drawn measured
        (self.found)."""
        self.host.run("xdotool", "mousemove", "600", "400", check=True)  # no hover highlight in the tray
        box = self.host.tray_box()
        shoot = lambda: Image.load(self.shot("tray"), box)  # noqa: E731
        before = self.settled(shoot, "the tray")
        app, item = super().start_app(days_ago)
        self._tray_before = (box, shoot, before)
        self.locate_item()
        self.addCleanup(self.stop_and_wait_until_gone, app)
        return app, item

    def stop_and_wait_until_gone(self, app):
        """Ends the program and waits until its item has left the tray. A host may
        draw an item for a moment after the watcher dropped it (Cinnamon, Plasma),
        and the next test's picture of the tray without its item must not show this one."""
        if app.poll() is not None:
            return
        _, shoot, _ = self._tray_before
        self.host.run("xdotool", "mousemove", "600", "400", check=True)  # no hover highlight to fade
        shown = self.settled(shoot, "the tray").pixels
        if app.poll() is None:
            self.host.stop_app(app)
        # The tray's picture leaves out the clock: what changes now is the item going.
        self.wait_until("the ended program's item to leave the tray", lambda: shoot().pixels != shown, timeout=15)

    def locate_item(self):
        """Finds the item against the tray as it was before the program started."""
        box, shoot, before = self._tray_before

        def found(picture, changes):
            drawn = self.item_drawn(picture, changes)
            return drawn and (picture, *drawn)
        self.tray, columns, self.found = self.find_item(shoot, before, found)
        self.item = (box[0] + columns[0], box[0] + columns[1])
        self.centre = ((self.item[0] + self.item[1]) // 2, box[1] + box[3] // 2)

    def assert_next_to_item(self, panel):
        """The panel touches the bar on the side away from the screen's edge, over the item."""
        x, y, w, h = panel
        bar = self.host.shown_panel_window()
        if bar[1] == 0:
            self.assertTrue(bar[3] <= y <= bar[3] + 40, f"panel {panel} does not sit just under the bar {bar}")
        else:
            self.assertTrue(bar[1] - 40 <= y + h <= bar[1], f"panel {panel} does not sit just above the bar {bar}")
        self.assertTrue(x <= self.centre[0] < x + w, f"panel {panel} is not over the item at x={self.centre[0]}")


class WaybarHostTest(HostTest):
    """A wlroots compositor with a bar (sway.Sway and its kin: Waybar, Budgie's
    panel), a session of its own for each test: finds the new item in the bar's
    picture."""

    rig = None  # the session's class
    name = None  # prefix of the screenshots
    icon_size = None  # the bar's tray icon size

    def setUp(self):
        super().setUp()
        self.host = self.rig().__enter__()
        self.addCleanup(self.host.close)
        self.before = self.settled(lambda: self.host.bar(f"{self.name}-bar-before"), "the empty bar")

    def start_app(self, days_ago=None):
        app, item = super().start_app(days_ago)
        self.app = app
        self.bar, self.icon_box = self.find_icon(lambda: self.host.bar(f"{self.name}-bar-item"), self.before,
                                                 self.icon_size)
        x, y, size, _ = self.icon_box
        self.bar.crop((x - 4, y - 4, size + 8, size + 8)).save(self.host.artifacts / f"{self.name}-icon.png")
        self.icon = (self.host.bar_box[0] + x + size // 2, self.host.bar_box[1] + y + size // 2)
        return app, item

    def assert_count_legible_in_the_bar(self):
        self.start_app(days_ago=12)
        self.host.screenshot(f"{self.name}-item")
        self.assert_count_legible(self.bar, self.icon_box, f"tray icon on {self.name}")


class ItemClickChecks:
    """What a click on the item must do on every BarHostTest's host."""

    def test_a_click_opens_the_panel_by_the_item_and_escape_closes_it(self):
        app, item = self.start_app(days_ago=12)
        self.assertEqual(self.panels(), [], "the panel opened by itself with a start date stored")
        self.host.click(*self.centre)
        try:
            panel = self.wait_panel(timeout=10)
        except AssertionError:
            # Another icon that came late moved the item (Cinnamon 6.4's printer
            # applet now and then): the user finds it again and clicks there.
            self.shot("no-panel-after-first-click")
            self.host.run("xdotool", "mousemove", "600", "400", check=True)
            self.locate_item()
            self.host.click(*self.centre)
            panel = self.wait_panel(timeout=10)
        # A compositing host shows the window a moment after it is mapped.
        self.wait_until("the panel to be painted", lambda: len(set(
            Image.load(self.shot("panel-open"), panel).pixels[::3 * 97])) > 8)
        self.assert_next_to_item(panel)
        self.host.key("Escape")
        self.wait_panel(shown=False)
