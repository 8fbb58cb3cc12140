"""The real program in GNOME Shell's top bar (AppIndicator extension; GNOME 43
on Debian 12, 48 on Debian 13, 50 on testing), with real clicks and screenshots,
on X11 (where the shell still has it) and on headless Wayland (the program on
Xwayland), there also on a scaled monitor. One
shell per class; each test starts and ends the program.
"""

import math
import os
import sys
import time
import unittest

import accessibility
from desktop import APP, noon_days_ago, wait_for, WATCHER
from gnome import EXTENSION, SCREEN, GnomeDesktop, has_x11_session, Image
from panel_pictures import PanelPictures
from screen import luminance

PANEL_WIDTH = 280
ICON_SIZE = 16  # the extension's icon size in the top bar
# Items sit right of the clock and its notification indicator.
ITEMS_FROM = SCREEN[0] * 6 // 10
# What the item's menu shows, top to bottom, separators left out.
MENU = ["12 days", "since …", "1 week, 5 days", "Show in bar", "12 days", "1 wk, 5 days", "12d",
        "Change start date…", "New counter…", "Open at login", "Tell me at milestones", "Check for updates",
        "Quit Quillmark"]


def steady_image(desktop, name, area, what, timeout=10, interval=0.2):
    """The first screenshot whose area is the same as in the one before it."""
    shots = []

    def steady():
        shots.append(Image(desktop.screenshot(name)))
        return len(shots) > 1 and shots[-1].changed(shots[-2], area)[0] is None and shots[-1]
    return wait_for(what, steady, timeout=timeout, interval=interval)


def menu_labels(layout):
    """The labels of the visible, non-separator entries of a GetLayout reply."""
    return [props.get("label", "").replace("_", "") for _, props, _ in layout or []
            if props.get("visible", True) and props.get("type") != "separator"]


def menu_matches(labels):
    if len(labels) != len(MENU):
        return False
    return all(label.startswith("since ") if want == "since …" else label == want
               for label, want in zip(labels, MENU))


class GnomeTray(PanelPictures):
    MODE = None

    @classmethod
    def setUpClass(cls):
        if cls.MODE == "x11" and not has_x11_session():
            raise unittest.SkipTest("this GNOME Shell has no X11 session (GNOME 50 and later)")
        cls.desktop = GnomeDesktop(cls.MODE)
        cls.desktop.__enter__()
        cls.addClassCleanup(cls.desktop.close)
        # The bar before any item, once the shell has drawn it the same twice:
        # where the item appears is what changes.
        cls.empty = steady_image(cls.desktop, "bar-empty", (ITEMS_FROM, 0, SCREEN[0], SCREEN[1] // 10),
                                 "the empty bar to stay the same", timeout=30, interval=0.5)
        cls.bar = cls.empty.bar_height()

    def setUp(self):
        self.began = time.monotonic()

    def tearDown(self):
        print(f"\n{self.id()}: {time.monotonic() - self.began:.1f} s", file=sys.stderr)

    # -- helpers ------------------------------------------------------------

    def start(self, days_ago=12):
        desktop = self.desktop
        if days_ago is None:
            desktop.clear_start_date()
        else:
            desktop.write_start_date(noon_days_ago(days_ago))
        app = desktop.start_app(APP)
        self.addCleanup(self.stop, app)
        return app, desktop.wait_for_item(app)

    def stop(self, app):
        if app in self.desktop.procs:
            self.desktop.stop_app(app)
        # Nothing of this test stays open for the next: no menu, no pointer on the bar.
        self.desktop.key("Escape")
        self.desktop.move(SCREEN[0] // 4, SCREEN[1] // 2)
        wait_for("the item to leave the bar", lambda: self.item_box(wait=False) is None, timeout=10)

    def item_box(self, wait=True):
        """(x0, y0, x1, y1) of what the item draws in the bar, once it stays put."""
        def changed():
            shot = Image(self.desktop.screenshot("bar"))
            box, _ = shot.changed(self.empty, (ITEMS_FROM, 0, SCREEN[0], self.bar))
            return box, shot
        if not wait:
            return changed()[0]
        last = [None]

        def settled():
            box, shot = changed()
            stable = box is not None and box == last[0]
            last[0] = box
            return stable and (box, shot)
        try:
            box, self.shot = wait_for("the item in the top bar", settled, timeout=40, interval=0.2)
        except AssertionError as e:
            raise AssertionError(f"{e}; the last change from the empty bar: {last[0]}") from e
        return box

    def panel(self, app):
        """(x, y, width, height) of the program's open panel, or None."""
        windows = self.desktop.windows_of(app)
        return next((w for w in windows if w[2] == PANEL_WIDTH), windows[0] if windows else None)

    def wait_panel(self, app, shown=True, timeout=10):
        where = " as an X11 window on Xwayland" if self.MODE == "wayland" else ""
        if shown:
            try:
                return wait_for(f"the panel to open{where}", lambda: self.panel(app), timeout=timeout, interval=0.1)
            except AssertionError as e:
                self.desktop.screenshot(f"no-panel-{self._testMethodName[5:]}")
                if app.poll() is not None:
                    raise AssertionError(f"{e}: the program ended with status {app.returncode}:"
                                         f" {self.desktop.stop_app(app)}") from e
                raise
        return wait_for("the panel to close", lambda: self.panel(app) is None, timeout=timeout, interval=0.1)

    def assertNextToItem(self, panel, box):
        x, y, width, height = panel
        item_centre = (box[0] + box[2]) / 2
        self.assertEqual(width, PANEL_WIDTH)
        self.assertLessEqual(abs(x + width / 2 - item_centre), 300,
                             f"panel at {panel}, item at {box}: not horizontally near the item")
        self.assertTrue(self.bar - 2 <= y <= self.bar + 40,
                        f"panel at {panel}: expected its top just below the top bar ({self.bar} px)")
        self.assertTrue(0 <= x and x + width <= SCREEN[0] and y + height <= SCREEN[1],
                        f"panel at {panel} is not on the screen")

    def assertNextToItemOrCentred(self, panel, box):
        """On Xwayland the program cannot see where the pointer is on the shell's
        menu, so a panel opened from it is centred unless a click told where the item is."""
        x, y, width, height = panel
        by_item = (abs(x + width / 2 - (box[0] + box[2]) / 2) <= 300 and self.bar - 2 <= y <= self.bar + 40)
        if self.desktop.mode == "x11" or by_item:
            return self.assertNextToItem(panel, box)
        self.assertEqual(width, PANEL_WIDTH)
        centre = (x + width / 2, y + height / 2)
        self.assertLessEqual(math.dist(centre, (SCREEN[0] / 2, SCREEN[1] / 2)), SCREEN[0] / 4,
                             f"panel at {panel}: neither next to the item at {box} nor centred")

    def open_by_activate(self, app, x, y):
        """Opens the panel with double clicks on the item; this test is about closing it."""
        for _ in range(3):
            self.desktop.click(x, y, count=2)
            try:
                return self.wait_panel(app, timeout=4)
            except AssertionError:
                pass
        return self.wait_panel(app, timeout=4)

    # Where the pictures of the open panel come from.
    @property
    def name(self):
        return f"gnome-{self.MODE}"

    def picture_host(self):
        return self.desktop

    def start_for_picture(self):
        self.app, _ = self.start(days_ago=12)

    def panel_box(self):
        return self.panel(self.app)

    def calls_since(self, mark):
        return self.desktop.item_calls()[mark:]

    # -- tests --------------------------------------------------------------

    def test_item_shows_the_count_in_the_dark_bar_with_a_light_symbol_beside_it(self):
        desktop = self.desktop
        app, item = self.start(12)
        wait_for("the label 12 days", lambda: desktop.label(item) == "12 days", timeout=5)
        box = self.item_box()
        crop = (max(box[0] - 12, 0), 0, min(box[2] + 12, SCREEN[0]), self.bar)
        self.shot.crop(crop, desktop.artifacts / f"gnome-{self.MODE}-bar-item.png")
        self.assertGreaterEqual(box[2] - box[0], 30, f"the item draws only {box} in the bar")

        # GNOME's bar is dark; what the item draws on it must be light, the icon too.
        stretch = (SCREEN[0] // 4, 0, SCREEN[0] // 4 + 40, self.bar)
        self.assertEqual(self.shot.bright_pixels(stretch, level=60), 0, "the top bar is not dark")
        icon = (box[0], 0, box[0] + ICON_SIZE, self.bar)
        self.assertGreaterEqual(self.shot.bright_pixels(icon), 8,
                                f"the icon at {icon} has no light pixels on the dark bar")

        # A symbol stays the same whatever the count; the title drawn again does not.
        name, pixmaps = desktop.item_property(item, "IconName"), desktop.item_property(item, "IconPixmap")
        self.stop(app)
        app, item = self.start(400)
        wait_for("the item's icon", lambda: desktop.item_property(item, "IconName")
                 or desktop.item_property(item, "IconPixmap"), timeout=5)
        other = desktop.item_property(item, "IconPixmap")
        # The label is in the bar at every start, not only at the first.
        box = self.item_box()
        self.assertGreaterEqual(box[2] - box[0], 30, f"after a restart the item draws only {box} in the bar")
        self.assertTrue(name or pixmaps, "the item has neither IconName nor IconPixmap")
        self.assertTrue(
            name or pixmaps == other,
            "expected a symbol beside the label (IconName set, or an IconPixmap that does not follow the count);"
            " IconName is empty and IconPixmap differs between 12 and 400 days: it is the title drawn again")

    def test_a_single_click_opens_the_menu_and_change_start_date_opens_the_panel_under_the_item(self):
        desktop = self.desktop
        app, item = self.start(12)
        wait_for("the label 12 days", lambda: desktop.label(item) == "12 days", timeout=5)
        box = self.item_box()
        x, y = (box[0] + box[2]) // 2, self.bar // 2

        labels = menu_labels(desktop.menu_layout(item))
        self.assertTrue(menu_matches(labels), f"the item's menu (GetLayout) holds {labels}, expected {MENU}")

        # Until the extension has once activated an item, it opens the menu on the
        # press and checks the release for a double click too, which now and then
        # takes a single click for one. A double click first, as a user's item has had.
        self.open_by_activate(app, x, y)
        desktop.key("Escape")
        self.wait_panel(app, shown=False)

        for cycle in range(3):
            with self.subTest(cycle=cycle):
                area = (box[2] - 500, self.bar, min(box[2] + 300, SCREEN[0]), self.bar + 600)
                # The screen once it stays the same: a window or menu that just closed
                # may still be fading out.
                before = steady_image(desktop, f"before-menu-{cycle}", area, "the screen to settle")
                mark = len(desktop.item_calls())
                desktop.click(x, y)

                def menu_shown():
                    if self.panel(app):
                        self.fail("a single click opened the program's panel, expected the shell's menu"
                                  f" (the host called {self.calls_since(mark)})")
                    shot = Image(desktop.screenshot(f"menu-{cycle}"))
                    found, count = shot.changed(before, area)
                    if count <= 3000:
                        return None
                    # Shown once every line is drawn: the shell fades a menu in.
                    lines = shot.text_lines((found[0] + 4, found[1] + 4, found[2] - 4, found[3] - 4))
                    seen[:] = [found, len(lines)]
                    return len(lines) == len(MENU) and (found, shot, lines)
                seen = []
                try:
                    menu, shot, lines = wait_for("the shell to show the item's menu", menu_shown, timeout=5,
                                                 interval=0.2)
                except AssertionError as e:
                    raise AssertionError(f"{e}; the last change below the bar: {seen or 'none'}"
                                         f" (box, lines of text; {len(MENU)} expected)") from e
                top, bottom, text_x = lines[MENU.index("Change start date…")]
                desktop.click(text_x, (top + bottom) // 2)

                panel = self.wait_panel(app)
                self.assertIn("Event:clicked", self.calls_since(mark))
                self.assertNextToItemOrCentred(panel, box)
                desktop.screenshot(f"panel-from-menu-{cycle}")
                if cycle == 1:
                    # A second click on the item closes the panel. On X11 the panel's grab
                    # takes that click; on Wayland the shell has it too and shows the menu.
                    desktop.click(x, y)
                    self.wait_panel(app, shown=False)
                    if desktop.mode == "wayland":
                        wait_for("the shell to show the item's menu again", lambda: shot.changed(
                            Image(desktop.screenshot(f"menu-again-{cycle}")), area)[1] < 100, timeout=5, interval=0.2)
                desktop.key("Escape")
                self.wait_panel(app, shown=False)
                left = []

                def menu_closed():
                    left[:] = Image(desktop.screenshot(f"after-menu-{cycle}")).changed(before, area)
                    return left[1] < 100
                try:
                    wait_for("the menu to close", menu_closed, timeout=5, interval=0.2)
                except AssertionError as e:
                    raise AssertionError(f"{e}; still changed from before the click: {left}") from e

    def test_a_double_click_sends_activate_and_toggles_the_panel(self):
        desktop = self.desktop
        app, item = self.start(12)
        box = self.item_box()
        x, y = (box[0] + box[2]) // 2, self.bar // 2

        mark = len(desktop.item_calls())
        desktop.click(x, y, count=2)
        wait_for("the host to send Activate", lambda: "Activate" in self.calls_since(mark), timeout=5)
        try:
            panel = self.wait_panel(app)
        except AssertionError as e:
            raise AssertionError(f"{e} (the host called {self.calls_since(mark)})") from e
        desktop.screenshot("panel-from-double-click")
        self.assertNextToItem(panel, box)
        if desktop.mode == "wayland" and "ProvideXdgActivationToken" in self.calls_since(mark):
            # The host handed over the click's activation token: the panel, a window the
            # compositor manages on Xwayland, takes the focus with it. (On X11 the panel is a
            # popup that grabs the keyboard instead.)
            wait_for("the panel to have the focus", lambda: desktop.active_pid() == app.pid, timeout=5)

        desktop.click(x, y, count=2)
        self.wait_panel(app, shown=False)

    def test_the_panel_closes_on_escape_and_on_a_click_elsewhere_in_the_dark_scheme(self):
        desktop = self.desktop
        desktop.gsettings("org.gnome.desktop.interface", "color-scheme", "prefer-dark")
        self.addCleanup(desktop.gsettings, "org.gnome.desktop.interface", "color-scheme", "default")
        app, item = self.start(12)
        box = self.item_box()
        x, y = (box[0] + box[2]) // 2, self.bar // 2

        # The panel takes GNOME's dark style, and follows a switch while it is open.
        panel = self.open_by_activate(app, x, y)
        for scheme, dark in (("prefer-dark", True), ("default", False), ("prefer-dark", True)):
            desktop.gsettings("org.gnome.desktop.interface", "color-scheme", scheme)

            def background():
                # The panel's lower left corner: a margin, no text.
                shot = Image(desktop.screenshot(f"panel-{scheme}"))
                return shot.pixel(panel[0] + 3, panel[1] + panel[3] - 3)

            wait_for(f"a {'dark' if dark else 'light'} panel with {scheme}",
                     lambda: (luminance(background()) < 0.1) == dark, timeout=10)
        desktop.key("Escape")
        self.wait_panel(app, shown=False)

        for how in ("escape", "click-elsewhere"):
            with self.subTest(closed_by=how):
                panel = self.open_by_activate(app, x, y)
                desktop.screenshot(f"panel-dark-before-{how}")
                if how == "escape":
                    desktop.key("Escape")
                elif desktop.mode == "x11":
                    # The desktop's background, far from the panel.
                    desktop.click(SCREEN[0] // 4, SCREEN[1] * 3 // 4)
                else:
                    # The shell keeps its own clicks from Xwayland's clients: a click
                    # on another window is what the program can see.
                    other = desktop.start_other_window(100, 400)
                    self.addCleanup(desktop.stop_app, other)
                    wait_for("the other window", lambda: desktop.windows_of(other, "Xmessage"), timeout=10)
                    desktop.click(250, 460)
                self.wait_panel(app, shown=False)
                self.assertIsNone(self.panel(app), f"the panel at {panel} stayed open")

    def test_several_counters_come_back_once_each_every_time_the_extension_is_turned_off_and_on(self):
        desktop = self.desktop
        counters = {None: "12 days", "Work": "31 days", "Run": "5 days"}
        logged = len(desktop.shell_log())
        apps = desktop.start_counters({None: 12, "Work": 31, "Run": 5})

        def stop_all():
            for app in apps.values():
                if app in desktop.procs:
                    desktop.stop_app(app)
            wait_for("the items to leave the bar", lambda: self.item_box(wait=False) is None, timeout=10)
        self.addCleanup(stop_all)

        def each_listed_once():
            items = desktop.each_listed_once(apps)
            return items and {name: desktop.label(item) for name, item in items.items()} == counters
        for round in range(10):
            with self.subTest(round=round):
                wait_for("every counter's item, once each, with its own count", each_listed_once, timeout=20,
                         interval=0.2)
                self.assertEqual([app.poll() for app in apps.values()], [None] * len(apps))
            desktop.gsettings("org.gnome.shell", "enabled-extensions", "[]")
            wait_for("the extension to be off", lambda: not desktop.has_owner(WATCHER), timeout=10, interval=0.1)
            desktop.gsettings("org.gnome.shell", "enabled-extensions", f"['{EXTENSION}']")
            wait_for("the extension to be on", lambda: desktop.has_owner(WATCHER), timeout=10, interval=0.1)
        wait_for("every counter's item after the last round", each_listed_once, timeout=20, interval=0.2)
        self.assertIsNotNone(self.item_box(), "the bar shows none of the items")
        stop_all()
        # The extension handled every item cleanly, as it came and as it went. These
        # are its name watch on an item at work, racing the item's set-up: on a
        # busy shell it drops the item, each time it comes back.
        trouble = [line for line in desktop.shell_log()[logged:].splitlines()
                   if "While initalizing proxy" in line or "this._proxy is undefined" in line]
        self.assertEqual(trouble, [], "the extension failed on the counters' items")

    def test_a_screen_reader_finds_the_open_panel_and_every_control_by_name(self):
        desktop = self.desktop
        accessibility.enable(desktop.env)
        self.addCleanup(accessibility.enable, desktop.env, False)
        app, item = self.start(12)
        box = self.item_box()
        self.open_by_activate(app, (box[0] + box[2]) // 2, self.bar // 2)
        _, window = accessibility.shown_window(desktop.env)
        shown = {(o["role"], o["name"]) for o in window["objects"]}
        self.assertIn(("spin button", "Start date"), shown)
        self.assertIn(("check box", "Open at login"), shown)
        desktop.key("Escape")
        self.wait_panel(app, shown=False)

    def test_on_first_run_the_panel_opens_by_itself_next_to_the_item_or_centred(self):
        app, item = self.start(None)
        panel = self.wait_panel(app, timeout=30)
        self.desktop.screenshot("first-run")
        box = self.item_box()
        x, y, width, height = panel
        centre = (x + width / 2, y + height / 2)
        centred = math.dist(centre, (SCREEN[0] / 2, SCREEN[1] / 2)) <= SCREEN[0] / 4
        by_item = abs(centre[0] - (box[0] + box[2]) / 2) <= 300 and self.bar - 2 <= y <= self.bar + 12
        self.assertTrue(centred or by_item,
                        f"the first-run panel at {panel} is neither centred on the {SCREEN} screen"
                        f" nor under the item at {box}")


class GnomeWaylandScaled(unittest.TestCase):
    """Wayland on a monitor scaled as HiDPI screens are, by a whole and by a
    fractional factor. Where mutter lets Xwayland draw at the monitor's own
    resolution (48), X pixels are smaller than the shell's: the panel must still
    open under the item and at its full size."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = GnomeDesktop("wayland", scaled=True)
        cls.desktop.__enter__()
        cls.addClassCleanup(cls.desktop.close)

    def test_the_panel_opens_under_the_item_at_full_size(self):
        desktop = self.desktop
        for wanted in (2.0, 1.5):
            with self.subTest(scale=wanted):
                scale = desktop.set_scale(wanted)
                _, _, width, _, _ = desktop.logical_monitor()
                # X pixels to one of the shell's: 1 where mutter scales X clients up itself.
                per_point = int(desktop.x("xdotool", "getdisplaygeometry").split()[0]) / width
                # A session's settings daemon hands the scale on to X clients as Xft.dpi.
                wait_for("Xft.dpi to follow the scale",
                         lambda: abs((desktop.xft_dpi() or 0) - 96 * per_point) < 1, timeout=20)
                name = f"scaled-{scale:.2f}"

                def bar_shot():
                    shot = Image(desktop.screenshot(name))
                    return shot, shot.width / width  # screenshot pixels to one of the shell's
                # The bar without the item, once the shell has drawn it the same twice
                # (after the new scale, and with no item from before fading out).
                shots = []

                def steady():
                    shots.append(bar_shot()[0])
                    return (len(shots) > 1 and shots[-1].changed(
                        shots[-2], (shots[-1].width * 6 // 10, 0, shots[-1].width, shots[-1].height // 10))[0] is None
                        and shots[-1])
                empty = wait_for("the empty bar to stay the same", steady, timeout=30, interval=0.5)
                shot_per_point = empty.width / width
                bar = empty.bar_height() / shot_per_point

                desktop.write_start_date(noon_days_ago(12))
                app = desktop.start_app(APP)
                self.addCleanup(lambda app=app: app in desktop.procs and desktop.stop_app(app))
                desktop.wait_for_item(app)
                last = [None]

                def item_settled():
                    shot, _ = bar_shot()
                    box = shot.changed(empty, (shot.width * 6 // 10, 0, shot.width, round(bar * shot_per_point)))[0]
                    settled = box is not None and box == last[0]
                    last[0] = box
                    return settled and box
                box = [v / shot_per_point for v in wait_for("the item in the bar", item_settled, timeout=40,
                                                            interval=0.3)]
                item_x = (box[0] + box[2]) / 2
                desktop.click(round(item_x), round(bar / 2), count=2)
                panel = wait_for("the panel to open", lambda: desktop.windows_of(app), timeout=10, interval=0.1)[0]
                desktop.screenshot(f"{name}-panel")
                x, y, w, h = (v / per_point for v in panel)
                self.assertAlmostEqual(w, PANEL_WIDTH, delta=2,
                                       msg=f"the panel is {w:.0f} of the shell's pixels wide at scale {scale}")
                self.assertLessEqual(abs(x + w / 2 - item_x), 300,
                                     f"panel at {panel} (X pixels), item at x={item_x:.0f}: not under the item")
                self.assertTrue(bar - 2 <= y <= bar + 40, f"panel at {panel}: its top is not just below the bar")
                desktop.stop_app(app)
                wait_for("the item to leave the bar", lambda: desktop.item_of(app.pid) is None, timeout=10)


class GnomeWaylandLock(unittest.TestCase):
    """A session locked and unlocked: the shell turns its extensions off on the
    lock screen and on again after, and the extension builds its items anew."""

    @classmethod
    def setUpClass(cls):
        if not os.path.isdir("/run/systemd/seats"):
            raise unittest.SkipTest("GNOME Shell offers its lock screen only where logind keeps seats"
                                    " (/run/systemd/seats), and this machine has none")
        cls.desktop = GnomeDesktop("wayland", lockable=True)
        cls.desktop.__enter__()
        cls.addClassCleanup(cls.desktop.close)
        cls.empty = steady_image(cls.desktop, "lock-bar-empty", (ITEMS_FROM, 0, SCREEN[0], SCREEN[1] // 10),
                                 "the empty bar to stay the same", timeout=30, interval=0.5)
        cls.bar = cls.empty.bar_height()

    def item_box(self, what):
        area = (ITEMS_FROM, 0, SCREEN[0], self.bar)
        shot = steady_image(self.desktop, "lock-bar", area, what, timeout=20)
        return shot.changed(self.empty, area)[0], shot

    def test_after_an_unlock_the_item_tells_its_label_again_and_the_bar_shows_it(self):
        desktop = self.desktop
        desktop.write_start_date(noon_days_ago(12))
        app = desktop.start_app(APP)
        self.addCleanup(lambda: app in desktop.procs and desktop.stop_app(app))
        item = desktop.wait_for_item(app)
        wait_for("the label 12 days", lambda: desktop.label(item) == "12 days", timeout=5)
        before, _ = wait_for("the item in the bar", lambda: (found := self.item_box("the bar to settle"))[0]
                             and found, timeout=40, interval=0.3)
        for cycle in range(2):
            with self.subTest(cycle=cycle):
                desktop.lock_screen(True)
                # What the lock screen does to the extension: its watcher is gone.
                wait_for("the extension to be off on the lock screen", lambda: not desktop.has_owner(WATCHER),
                         timeout=10, interval=0.2)
                told = len(desktop.announced_labels())
                desktop.lock_screen(False)
                wait_for("the label told again after the unlock",
                         lambda: "12 days" in desktop.announced_labels()[told:], timeout=15, interval=0.2)
                wait_for("the extension's item again", lambda: desktop.item_of(app.pid), timeout=15, interval=0.2)

                def label_drawn():
                    box, shot = self.item_box("the bar to settle after the unlock")
                    return box and box[2] - box[0] >= before[2] - before[0] - 2 and (box, shot)
                box, shot = wait_for("the item with its label in the bar after the unlock", label_drawn,
                                     timeout=20, interval=0.5)
                shot.crop((max(box[0] - 12, 0), 0, min(box[2] + 12, SCREEN[0]), self.bar),
                          desktop.artifacts / f"gnome-wayland-bar-after-unlock-{cycle}.png")


class GnomeX11(GnomeTray, unittest.TestCase):
    MODE = "x11"


class GnomeWayland(GnomeTray, unittest.TestCase):
    MODE = "wayland"


if __name__ == "__main__":
    unittest.main()
