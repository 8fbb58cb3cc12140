"""The real program in GNOME Shell without the AppIndicator extension (GNOME 43
on Debian 12, 48 on Debian 13, on X11; GNOME 50, which has no X11 session, on
Wayland with the program on Xwayland): no tray at all. Started by the user it
shows itself as an ordinary window; started as the login item it waits unseen
until a later launch asks for it. One shell for the class.
"""

import re
import sys
import time
import unittest

from desktop import patient, APP, noon_days_ago, wait_for
from gnome import SCREEN, GnomeDesktop, has_x11_session, Image

# The program gives a tray this long before it opens its window (AppDelegate::trayWait).
TRAY_WAIT = 3.0
# A start with nothing in the way shows the window well within this.
SHOWS_WITHIN = 20
HINT_PACKAGE = "gnome-shell-extension-appindicator"


class GnomeWithoutTray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = GnomeDesktop("x11" if has_x11_session() else "wayland", extension=False)
        cls.desktop.__enter__()
        cls.addClassCleanup(cls.desktop.close)
        cls.empty = Image(cls.desktop.screenshot("notray-empty"))

    def setUp(self):
        self.began = time.monotonic()
        self.desktop.clear_start_date()

    def tearDown(self):
        print(f"\n{self.id()}: {time.monotonic() - self.began:.1f} s", file=sys.stderr)

    # -- helpers ------------------------------------------------------------

    def start(self, *args):
        app = self.desktop.start_app(APP, *args)
        self.addCleanup(self.stop, app)
        return app

    def stop(self, app):
        if app in self.desktop.procs:
            self.desktop.stop_app(app)

    def window_of(self, app):
        """(id, (x, y, width, height)) of the process's one visible top-level
        window that the window manager lists, or None."""
        listed = set(re.findall(r"0x[0-9a-f]+", self.desktop.x("xprop", "-root", "_NET_CLIENT_LIST")))
        for window in self.desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(app.pid)).split():
            if f"{int(window):#x}" not in listed:
                continue
            info = self.desktop.x("xwininfo", "-id", window)
            values = {k: int(v) for k, v in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
            if "Map State: IsViewable" in info and len(values) == 4:
                return window, (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                                values["Width"], values["Height"])
        return None

    def wait_for_window(self, app):
        return wait_for(f"a window of process {app.pid}", lambda: self.window_of(app), timeout=SHOWS_WITHIN,
                        interval=0.2)

    def assert_ordinary_centred_window(self, window, geometry, name):
        """What the user sees: a framed Quillmark window with the app's icon,
        listed for the dock and task switcher, in the middle of the screen and
        drawn there."""
        x, y, width, height = geometry
        props = self.desktop.x("xprop", "-id", window, "WM_NAME", "WM_CLASS", "_NET_WM_WINDOW_TYPE", "_NET_WM_ICON")
        self.assertIn('WM_NAME(STRING) = "Quillmark"', props.replace("UTF8_STRING", "STRING"))
        self.assertIn('"quillmark", "Quillmark"', props)
        self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", props)
        self.assertRegex(props, r"_NET_WM_ICON\(CARDINAL\) = ")
        self.assertGreaterEqual(width, 250)
        # Sized to its content: the shell offers no maximize and no resizing.
        hints = self.desktop.x("xprop", "-id", window, "WM_NORMAL_HINTS")
        least = re.search(r"minimum size: (\d+) by (\d+)", hints)
        most = re.search(r"maximum size: (\d+) by (\d+)", hints)
        self.assertTrue(least and most and least.groups() == most.groups(), hints)
        # Centred (the shell's top bar takes a little of the height).
        self.assertLessEqual(abs(x + width / 2 - SCREEN[0] / 2), 40, geometry)
        self.assertLessEqual(abs(y + height / 2 - SCREEN[1] / 2), 60, geometry)
        self.assert_drawn(window, geometry, name)

    def assert_drawn(self, window, geometry, name):
        """The screen differs from the empty desktop over the window (once the
        shell has composited it), and the window holds lines of dark text on its
        light face."""
        x, y, width, height = geometry

        def drawn():
            shot = Image(self.desktop.screenshot(name))
            return shot.changed(self.empty, (x, y, x + width, y + height))[1] > width * height // 2 and shot
        try:
            image = wait_for("the window on the screen", drawn, timeout=10, interval=0.3)
        except TimeoutError:
            self.fail(f"the window is not on the screen: {self.desktop.x('xprop', '-id', window)}")
        dark = sum(1 for yy in range(y, y + height, 2) for xx in range(x, x + width, 2)
                   if image.brightness(xx, yy) < 90)
        self.assertGreater(dark, 50, "no text in the window")

    def frame_of(self, window, geometry):
        """The window's rectangle with the frame the shell draws around it."""
        x, y, width, height = geometry
        extents = re.findall(r"\d+", self.desktop.x("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2])
        left, right, top, bottom = (int(v) for v in extents) if len(extents) == 4 else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def close_window(self, window):
        # As a user does: Alt+F4 on the focused window, handled by the shell.
        self.desktop.x("xdotool", "windowactivate", "--sync", window)
        self.desktop.key("alt+F4")

    # -- tests --------------------------------------------------------------

    def test_a_plain_start_shows_a_window_the_hint_once_and_closing_it_ends_the_program(self):
        self.desktop.write_start_date(noon_days_ago(12))
        started = time.monotonic()
        app = self.start()
        window, first = self.wait_for_window(app)
        print(f"the window showed after {time.monotonic() - started:.1f} s", file=sys.stderr)
        self.assert_ordinary_centred_window(window, first, "notray-window-first")
        prefs = (self.desktop.home / ".config/quillmark/preferences.json").read_text()
        self.assertIn('"trayHintShown"', prefs)
        self.assertIn('"startDate"', prefs)

        self.close_window(window)
        self.assertEqual(app.wait(timeout=patient(20)), 0)

        # The next start: the same window, without the hint line.
        app = self.start()
        window, second = self.wait_for_window(app)
        self.assert_ordinary_centred_window(window, second, "notray-window-again")
        self.assertEqual(second[2], first[2])
        self.assertLess(second[3], first[3], "the hint line is still there")

    def test_each_counter_opens_its_window_clear_of_the_others_and_escape_closes_it(self):
        self.desktop.write_start_date(noon_days_ago(12))
        default = self.start()
        window, first = self.wait_for_window(default)
        work = self.start("--counter", "Work")
        work_window, second = self.wait_for_window(work)
        self.assert_drawn(work_window, second, "notray-two-counters")
        self.assert_drawn(window, first, "notray-two-counters")

        def overlap(a, b):
            return max(0, min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])) * \
                max(0, min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]))
        frames = self.frame_of(window, first), self.frame_of(work_window, second)
        self.assertEqual(overlap(*frames), 0, f"the windows' frames {frames} overlap")

        # Escape closes the window as its close button does: this start was the
        # user's and no tray shows the item, so the counter ends; the other stays.
        self.desktop.x("xdotool", "windowactivate", "--sync", work_window)
        self.desktop.key("Escape")
        self.assertEqual(work.wait(timeout=patient(20)), 0)
        self.assertEqual(self.window_of(default), (window, first))

    def test_a_login_start_waits_unseen_until_a_later_launch_asks_for_it(self):
        self.desktop.write_start_date(noon_days_ago(12))
        app = self.start("--autostart")
        wait_for("the program on the bus", lambda: self.desktop.has_owner("app.quillmark.Quillmark"), timeout=20)
        # Past the moment a user's start would show the window, and then some.
        watched_until = time.monotonic() + 2 * TRAY_WAIT
        while time.monotonic() < watched_until:
            self.assertIsNone(self.window_of(app), "a login start showed a window")
            time.sleep(0.2)
        self.assertIsNone(app.poll())

        # Started from the menu: the running one shows its window, in the middle.
        later = self.start()
        self.assertEqual(later.wait(timeout=patient(20)), 0)
        window, geometry = self.wait_for_window(app)
        self.assert_ordinary_centred_window(window, geometry, "notray-window-reopened")

        # Closed, it goes back to waiting.
        self.close_window(window)
        wait_for("the window to close", lambda: self.window_of(app) is None, timeout=20)
        self.assertIsNone(app.poll())
        self.assertTrue(self.desktop.has_owner("app.quillmark.Quillmark"))


if __name__ == "__main__":
    unittest.main()
