"""The real program on KDE Plasma 6 on Wayland (Debian 13): the program runs on
Xwayland, and a click on its item opens the panel over the item, clear of
Plasma's floating panel.

No screenshot: KWin offers none on a headless virtual output (no
ScreenShot2 service, no wlr screencopy). Every place comes from the host:
KWin's window list, plasmashell's scripting for the tray and the panel's
thickness, and the click point the item receives.
"""

import sys
import unittest

from desktop import wait_for
from hosttest import HostTest
from plasma_wayland import PlasmaWayland

PANEL_WIDTH = 280


class PlasmaWaylandTest(HostTest):
    session = PlasmaWayland

    def start_app(self, days_ago=None):
        """Starts the program; returns it, its item and the item's middle on the screen.
        The tray grows by the new item; with nothing but its arrow shown before,
        the item takes the tray's new room on its left."""
        before = self.host.tray_box()
        app, item = super().start_app(days_ago)
        tray = wait_for("the tray to make room for the item", lambda: (t := self.host.tray_box())[2] > before[2] and t,
                        timeout=20, interval=0.2)
        grown = tray[2] - before[2]
        self.assertEqual(tray[0] + tray[2], before[0] + before[2], f"the tray {before} grew to the right: {tray}")
        self.assertLessEqual(before[2], grown, f"the tray {before} showed more than its arrow before the item came")
        return app, item, (tray[0] + grown // 2, tray[1] + tray[3] // 2)

    def panels(self):
        """The program's windows where KWin and Xwayland agree on them, or None while they do not."""
        seen = sorted(self.host.quillmark_windows())
        return seen if seen == sorted(self.host.windows_of_class("quillmark")) else None

    def wait_panel(self, shown=True):
        if shown:
            return self.wait_until("the panel to open", lambda: (p := self.panels()) and p[0], timeout=20)
        return self.wait_until("the panel to close", lambda: self.panels() == [], timeout=20)

    def test_a_click_on_the_item_opens_the_panel_over_it_clear_of_the_bar(self):
        app, item, icon = self.start_app(days_ago=12)
        windows = self.wait_until("KWin and Xwayland to agree on the program's windows",
                                  lambda: (p := self.panels()) is not None and [p])[0]
        self.assertEqual(windows, [], "the panel opened by itself with a start date stored")
        self.host.click(*icon)
        panel = self.wait_panel()
        x, y, w, h = panel
        bar = self.host.bar_body()
        print(f"\nitem at {icon}, Plasma's panel drawn at {bar}, the panel at {panel}", file=sys.stderr)
        # 280 at the least; wider where Breeze's padding and font need more room.
        self.assertTrue(PANEL_WIDTH <= w <= PANEL_WIDTH * 3 // 2,
                        f"panel {panel}: not {PANEL_WIDTH} px wide or a little more")
        self.assertTrue(x <= icon[0] < x + w, f"panel {panel} is not over the item at x={icon[0]}")
        self.assertTrue(bar[1] - 40 <= y + h <= bar[1],
                        f"panel {panel} does not sit just above Plasma's panel, drawn at {bar}")
        self.host.click(*icon)
        self.wait_panel(shown=False)


if __name__ == "__main__":
    unittest.main()
