"""The real program on labwc + Waybar (native Wayland): the count in Waybar's
tray, the panel a click on it opens and a second click closes, and the item's
menu on a right click, driven by a real (virtual) pointer and read from
screenshots, as labwc tells no one where its windows are.

Each test runs on a session of its own: labwc starts in about a second.
"""

import time
import unittest

from hosttest import WaybarHostTest
from labwc import Labwc
from panel_pictures import PanelPictures
from screen import Image
from sway import HEIGHT, ICON_SIZE, WIDTH

PANEL_WIDTH = 280


def changed_box(after, before, step=2, threshold=20):
    """(x, y, width, height) around the pixels, sampled every step, where after
    differs from before, or None."""
    xs, ys = [], []
    for y in range(0, after.height, step):
        row = y * after.width * 3
        for x in range(0, after.width, step):
            i = row + x * 3
            if max(abs(after.pixels[i + c] - before.pixels[i + c]) for c in range(3)) > threshold:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + step, max(ys) - min(ys) + step


class LabwcTest(PanelPictures, WaybarHostTest):
    rig = Labwc
    name = "labwc"
    icon_size = ICON_SIZE

    def start_app(self, days_ago=None):
        app, item = super().start_app(days_ago)
        # Away from the bar, so that no hover colours it in the pictures below.
        self.host.click(*self.away(), action="move")
        self.screen = self.settled(lambda: Image.load(self.host.screenshot(f"{self.name}-before-panel")), "the screen")
        return app, item

    def panel_box(self):
        return self.host.has_window() and self.drawn_panel(f"{self.name}-panel-drawn")

    def wait_panel(self, shown=True):
        if shown:
            return self.wait_until("the panel to open", self.host.has_window, timeout=10)
        return self.wait_until("the panel to close", lambda: not self.host.has_window(), timeout=10)

    def drawn_panel(self, name):
        """Where the open panel is drawn on the screen, once it has stopped changing."""
        # The pointer back where it was in the picture before (labwc 0.8 draws
        # it into the screen's pictures).
        self.host.click(*self.away(), action="move")
        shot = self.settled(lambda: Image.load(self.host.screenshot(name)), "the panel to be drawn")
        # Outside the bar, whose task list may show the window too.
        free = self.free_area()
        box = changed_box(shot.crop(free), self.screen.crop(free))
        self.assertIsNotNone(box, "the panel's window is there, but nothing new is drawn on the screen")
        return box[0] + free[0], box[1] + free[1], box[2], box[3]

    def assert_centred_panel(self, box, what):
        x, y, w, h = box
        # The window's frame and shadow add a little around the panel's 280 or more.
        self.assertTrue(PANEL_WIDTH <= w <= PANEL_WIDTH * 3 // 2,
                        f"{what}: expected a panel of {PANEL_WIDTH} px or a little more; drawn at {box}")
        centre = (x + w / 2, y + h / 2)
        self.assertTrue(abs(centre[0] - WIDTH / 2) <= 40 and abs(centre[1] - self.free_middle()) <= 60,
                        f"{what}: expected labwc to centre the panel; drawn at {box}")

    def away(self):
        """A point of the free screen far from the bar and from where the panel opens."""
        return (WIDTH // 2, HEIGHT - 20) if self.host.bar_box[1] == 0 else (WIDTH // 2, 20)

    def free_area(self):
        """The screen but for the bar's rows."""
        _, y, _, h = self.host.bar_box
        return (0, h, WIDTH, HEIGHT - h) if y == 0 else (0, 0, WIDTH, y)

    def free_middle(self):
        """The height of the middle of the screen the bar leaves free."""
        _, y, _, h = self.free_area()
        return y + h / 2

    def beside_bar(self):
        """The half of the screen by the bar, where its menus open."""
        _, y, _, h = self.host.bar_box
        return (0, h, WIDTH, HEIGHT // 2 - h) if y == 0 else (0, HEIGHT // 2, WIDTH, y - HEIGHT // 2)

    def test_the_count_is_legible_in_waybars_tray(self):
        self.assert_count_legible_in_the_bar()

    def test_a_click_opens_the_panel_and_a_second_click_closes_it(self):
        self.start_app(days_ago=12)
        self.assertFalse(self.host.has_window(), "the panel opened by itself with a start date stored")
        for round in range(2):
            self.host.click(*self.icon)
            self.wait_panel()
            self.assert_centred_panel(self.drawn_panel(f"{self.name}-panel-open-{round}"), f"round {round}")
            self.host.click(*self.icon)
            self.wait_panel(shown=False)
            # A hand's pause before the next click: one that follows at once counts
            # as the same click that closed the panel.
            time.sleep(0.8)

    def test_a_right_click_shows_the_items_menu(self):
        self.start_app(days_ago=12)
        self.host.click(*self.icon, action="rightclick")
        # The bar draws the menu by the item, as a popup of its own.
        area = self.beside_bar()
        quiet = self.screen.crop(area)

        def menu():
            shot = Image.load(self.host.screenshot(f"{self.name}-menu")).crop(area)
            box = changed_box(shot, quiet)
            return box and box[3] > 100 and box
        box = self.wait_until("the item's menu to show", menu, timeout=10)
        self.assertLessEqual(abs(box[0] + box[2] / 2 - self.icon[0]), WIDTH / 3,
                             f"the menu at {box} (by the bar) is not near the item at {self.icon}")
        self.assertFalse(self.host.has_window(), "a right click opened the panel")
        # A click elsewhere closes it, as a user does.
        self.host.click(*self.away())
        self.wait_until("the menu to close",
                        lambda: changed_box(Image.load(self.host.screenshot(f"{self.name}-menu-closed")).crop(area),
                                            quiet) is None, timeout=10)


if __name__ == "__main__":
    unittest.main()
