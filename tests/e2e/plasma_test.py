"""The real program on KDE Plasma (X11; 5.27 on Debian 12, 6 on Debian 13), in
Breeze and in Breeze Dark: the count in the tray, and the panel a click on it
opens, clear of Plasma's own panel.

One Plasma session serves every test here (it takes long to start); each test
starts and ends its own instance of the program.
"""

import time
import unittest

from desktop import ITEM_INTERFACE
from hosttest import MIN_CONTRAST, HostTest
from panel_pictures import KdeGlobals, PanelPictures
from plasma import Plasma
from screen import Image, contrast, lettering, median_colour

# Plasma draws tray icons this large in its default 44 px panel.
ICON_SIZE = 22
PANEL_WIDTH = 280
# Texts are lines at least this tall; thinner bands are rules and frames.
MIN_TEXT_HEIGHT = 6


class PlasmaTest(HostTest):
    session = Plasma
    theme = "light"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.host.theme != cls.theme:
            cls.host.apply_theme(cls.theme)
            cls.host.settled_tray(f"plasma-tray-{cls.theme}")

    def shot(self, name):
        return self.host.screenshot(f"plasma-{self.theme}-{name}")

    def start_app(self, days_ago=None):
        self.host.run("xdotool", "mousemove", "300", "300", check=True)  # no hover highlight in the tray
        before = self.host.settled_tray(f"plasma-{self.theme}-tray-before")
        app, item = super().start_app(days_ago)
        tray = self.host.tray_box()
        self.tray, self.icon_box = self.find_icon(
            lambda: Image.load(self.host.screenshot(f"plasma-{self.theme}-tray-item"), tray), before, ICON_SIZE)
        x, y, size, _ = self.icon_box
        self.tray.crop((x - 4, y - 4, size + 8, size + 8)).save(self.host.artifacts / f"plasma-{self.theme}-icon.png")
        self.icon = (tray[0] + x + size // 2, tray[1] + y + size // 2)
        self.addCleanup(self.stop_and_wait_until_gone, app)
        return app, item

    def stop_and_wait_until_gone(self, app):
        """Ends the program and waits until its icon has left the tray. Plasma 6.7
        draws an item for seconds after the watcher dropped it; the next test's
        picture of the tray without its item must not show this one."""
        if app.poll() is not None:
            return
        x, y, size, _ = self.icon_box
        tray = self.host.tray_box()
        spot = (tray[0] + x, tray[1] + y, size, size)
        self.host.run("xdotool", "mousemove", "300", "300", check=True)  # no hover highlight to fade
        icon = self.settled(lambda: Image.load(self.host.screenshot(f"plasma-{self.theme}-tray-end"), spot),
                            "the item's icon").pixels
        if app.poll() is None:
            self.host.stop_app(app)
        self.wait_until("the ended program's icon to leave the tray", lambda: Image.load(
            self.host.screenshot(f"plasma-{self.theme}-tray-after"), spot).pixels != icon, timeout=15)

    def assert_next_to_item(self, panel):
        x, y, w, h = panel
        bar = self.host.bar_body()
        icon_x = self.icon[0]
        # 280 at the least; wider where Breeze's padding and font need more room.
        self.assertTrue(PANEL_WIDTH <= w <= PANEL_WIDTH * 3 // 2,
                        f"panel {panel}: not {PANEL_WIDTH} px wide or a little more")
        self.assertTrue(bar[1] - 40 <= y + h <= bar[1],
                        f"panel {panel} does not sit just above Plasma's panel, drawn at {bar}")
        self.assertTrue(x <= icon_x < x + w, f"panel {panel} is not above the item at x={icon_x}")


class ThemeChecks:
    """Checks that hold in every colour scheme."""

    def test_the_count_is_legible_in_the_tray(self):
        app, item = self.start_app(days_ago=12)
        self.shot("item")
        self.assert_count_legible(self.tray, self.icon_box, f"Plasma {self.theme} tray icon")

    def test_the_panel_texts_contrast_with_the_panel(self):
        app, item = self.start_app(days_ago=12)
        self.host.click(*self.icon)
        x, y, w, h = self.wait_panel()
        # Let it paint: wait for two equal pictures of the lines read below. The
        # focused date field further down blinks its cursor, so the whole panel
        # is seldom the same twice; the count and its two lines take the top sixth
        # (a third reaches the date field).
        pictures = []
        read = (0, 0, w, h // 6)

        def painted():
            pictures.append(Image.load(self.shot("panel"), (x, y, w, h)))
            return (len(pictures) > 1 and pictures[-1].crop(read).pixels == pictures[-2].crop(read).pixels
                    and pictures[-1])
        panel = self.wait_until("the panel to be painted", painted)
        inner = panel.crop((2, 2, w - 4, h - 4))
        background = median_colour([inner.at(px, py) for py in range(0, inner.height, 3)
                                    for px in range(0, inner.width, 3)])
        # The count's headline comes first, then its secondary lines down to the first rule.
        lines = []
        for first, last in lettering(inner, background, min_contrast=1.15)[0]:
            if last - first + 1 < MIN_TEXT_HEIGHT:
                if lines:
                    break
                continue
            _, colour = lettering(inner.crop((0, first, inner.width, last - first + 1)), background, 1.15)
            lines.append((first, last, colour, round(contrast(colour, background), 2)))
        secondary = lines[1:]
        self.assertGreaterEqual(len(secondary), 2, f"expected the count, then the 'since' line and the breakdown; "
                                                   f"saw lines (rows, colour, contrast) {lines} on {background}")
        faint = [line for line in secondary if line[3] < MIN_CONTRAST]
        self.assertEqual(faint, [], f"Plasma {self.theme}: secondary lines fade into the panel's background "
                                    f"{background}; expected contrast >= {MIN_CONTRAST}:1; "
                                    f"(rows, colour, contrast): {faint}")


class PlasmaLight(PanelPictures, ThemeChecks, PlasmaTest):
    theme = "light"
    name = "plasma"
    font_setting = KdeGlobals

    def test_clicks_on_the_item_toggle_the_panel_above_it(self):
        app, item = self.start_app(days_ago=12)
        self.assertEqual(self.panels(), [], "the panel opened by itself with a start date stored")
        self.host.click(*self.icon)
        panel = self.wait_panel()
        self.shot("panel-open")
        self.assert_next_to_item(panel)
        for round in range(3):
            self.host.click(*self.icon)
            self.wait_panel(shown=False)
            # A hand's pause between two clicks: one that follows at once counts
            # as the same click that closed the panel.
            time.sleep(0.8)
            self.host.click(*self.icon)
            self.assertEqual(self.wait_panel(), panel, f"round {round}: the panel moved")
        self.host.click(300, 300)
        self.wait_panel(shown=False)
        self.assert_item_reopens_and_escape_closes()

    def test_first_run_opens_the_panel_by_the_tray_or_centred(self):
        app, item = self.start_app(days_ago=None)
        x, y, w, h = self.wait_panel()
        self.shot("first-run")
        bar_top = self.host.bar_body()[1]
        by_tray = bar_top - 40 <= y + h <= bar_top and x + w > self.host.tray_box()[0]
        centred = abs(x + w / 2 - 640) <= 40 and abs(y + h / 2 - bar_top / 2) <= 60
        self.assertTrue(by_tray or centred,
                        f"first run: expected the panel just above the tray or centred on the screen; "
                        f"it is at {(x, y, w, h)}")


class PlasmaDark(ThemeChecks, PlasmaTest):
    theme = "dark"

    def test_a_live_switch_to_breeze_dark_redraws_the_tray_icon(self):
        self.host.apply_theme("light")
        self.addCleanup(self.host.apply_theme, "dark")
        app, item = self.start_app(days_ago=12)
        light = self.host.get_property(*item, ITEM_INTERFACE, "IconPixmap")
        self.assertTrue(light, "the item offers no IconPixmap")
        self.host.apply_theme("dark")
        self.wait_until("the tray icon to be redrawn for Breeze Dark (a new IconPixmap)",
                        lambda: self.host.get_property(*item, ITEM_INTERFACE, "IconPixmap") != light, timeout=5)
        self.host.settled_tray("plasma-dark-tray-after-switch")
        self.shot("after-switch")


class PlasmaRestarts(PlasmaTest):
    """Last in the module: it restarts plasmashell, whose tray draws an ended
    item for a while."""

    def test_several_counters_come_back_once_each_through_ten_plasma_restarts(self):
        host = self.host
        apps = host.start_counters({None: 12, "Work": 31, "Run": 5})
        for app in apps.values():
            self.addCleanup(lambda app=app: app.poll() is None and host.stop_app(app))
        each_listed_once = lambda: host.each_listed_once(apps)  # noqa: E731
        for restart in range(10):
            with self.subTest(restart=restart):
                self.wait_until("every counter's item, once each", each_listed_once, timeout=30)
                self.assertEqual([app.poll() for app in apps.values()], [None] * len(apps),
                                 "a counter ended with plasmashell")
            host.restart_shell()
        self.wait_until("every counter's item after the last restart", each_listed_once, timeout=30)


if __name__ == "__main__":
    unittest.main()
