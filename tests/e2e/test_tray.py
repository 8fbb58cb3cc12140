"""The real program under a real tray host (xfce4-panel) on a headless X server.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import json
import re
import subprocess
import time
import unittest
from datetime import date, timedelta
from pathlib import Path

from desktop import (patient, APP, ITEM_INTERFACE, LABEL_PLUGIN, TZ, Desktop, gvariant_strings, local_noon,
                     noon_days_ago, wait_for)
from hosttest import MIN_CONTRAST
from panel_pictures import PanelPictures
from screen import Image, contrast, median_colour


class TrayTest(unittest.TestCase):
    def desktop(self, plugin="systray"):
        return Desktop(plugin=plugin, tz=TZ)

    def assertSilent(self, desktop, app):
        self.assertEqual(desktop.stop_app(app), "", "the program wrote output")

    def assertNoWindowOf(self, desktop, app):
        """The item shows once: no XEmbed icon next to the StatusNotifierItem."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)],
                               env=desktop.env, capture_output=True, text=True, timeout=patient(10))
        self.assertEqual(found.stdout.strip(), "", "the fallback icon is still shown")

    def assertCountShownOnce(self, desktop, app, shot):
        """The program's item comes up with "12 days", shown once, and the program
        ends without output. Returns the item."""
        item = desktop.wait_for_item(app)
        self.assertEqual(desktop.label(item), "12 days")
        desktop.steady_screenshot(shot)
        self.assertNoWindowOf(desktop, app)
        self.assertSilent(desktop, app)
        return item


class TrayLabel(TrayTest):
    CASES = [
        # name, start date (days before today) or None, label
        ("stored-start-date", 12, "12 days"),
        ("no-start-date", None, "Set start date"),
    ]

    def test_label_shows_the_day_count_or_asks_for_a_start_date(self):
        # The built-in tray shows the item as an icon, sntray also shows the label.
        for plugin in filter(None, ("systray", LABEL_PLUGIN)):
            with self.desktop(plugin) as desktop:
                desktop.start_panel()
                for name, days_ago, label in self.CASES:
                    with self.subTest(host=plugin, case=name):
                        if days_ago is None:
                            desktop.clear_start_date()
                        else:
                            desktop.write_start_date(noon_days_ago(days_ago))
                        app = desktop.start_app(APP)
                        try:
                            item = desktop.wait_for_item(app)
                            wait_for(f"the label {label!r}", lambda: desktop.label(item) == label, timeout=5)
                            desktop.steady_screenshot(f"label-{plugin}-{name}")
                        finally:
                            self.assertSilent(desktop, app)


def menu_labels(desktop, item):
    """The labels of the item's menu, as a host reads them over com.canonical.dbusmenu."""
    path = re.search(r"objectpath '([^']+)'", desktop.get_property(*item, ITEM_INTERFACE, "Menu") or "")
    layout = path and desktop.gdbus("--dest", item[0], "--object-path", path.group(1), "--method",
                                    "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []")
    return [gvariant_strings(f"'{label}'")[0]
            for label in re.findall(r"'label': <'((?:[^'\\]|\\.)*)'>", layout or "")]


class TrayMenu(TrayTest):
    def test_a_bar_that_shows_only_icons_offers_no_form_for_the_bar(self):
        with self.desktop("systray") as desktop:
            desktop.start_panel()
            desktop.write_start_date(noon_days_ago(12))
            app = desktop.start_app(APP)
            item = desktop.wait_for_item(app)
            labels = wait_for("the item's menu", lambda: menu_labels(desktop, item))
            self.assertIn("Change start date\u2026", labels)
            for form in ("Show in bar", "1 wk, 5 days", "12d"):
                self.assertNotIn(form, labels)
            self.assertSilent(desktop, app)


class CountersOnTheBar(TrayTest):
    @staticmethod
    def drawn_shapes(picture, background):
        """The bar's drawn shapes: (first x, last x, height, share of the box filled) of each
        4-connected group of pixels that stand out from the background."""
        inked = {(x, y) for y in range(picture.height) for x in range(picture.width)
                 if contrast(picture.at(x, y), background) >= MIN_CONTRAST}
        shapes = []
        while inked:
            group, todo = set(), [inked.pop()]
            while todo:
                x, y = todo.pop()
                group.add((x, y))
                for near in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if near in inked:
                        inked.remove(near)
                        todo.append(near)
            xs, ys = [x for x, _ in group], [y for _, y in group]
            width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
            shapes.append((min(xs), max(xs), height, len(group) / (width * height)))
        return sorted(shapes)

    def test_counters_side_by_side_each_read_apart(self):
        # The default counter and two named ones on the built-in systray, which shows icons only.
        with self.desktop("systray") as desktop:
            desktop.write_start_date(noon_days_ago(12))
            for name, days in (("Work", 3), ("Gym", 365)):
                path = Path(desktop.env["XDG_CONFIG_HOME"]) / "quillmark/counters" / name / "preferences.json"
                path.parent.mkdir(parents=True)
                path.write_text(json.dumps({"startDate": {"date": float(noon_days_ago(days))}}))
            desktop.start_panel()
            bar = (0, 0, 1024, 30)
            empty = Image.load(desktop.screenshot("counters-bar-empty"), bar)
            background = median_colour([empty.at(x, y) for x in range(0, empty.width, 7) for y in range(empty.height)])

            def shapes():
                return self.drawn_shapes(Image.load(desktop.screenshot("counters-bar"), bar), background)
            # One after another, each once the one before is drawn: xfce4-panel 4.18's
            # systray now and then draws only one of several items that come at once.
            apps, reach = [], -1
            for args in ((), ("--counter", "Work"), ("--counter", "Gym")):
                apps.append(desktop.start_app(APP, args=args))
                desktop.wait_for_item(apps[-1])
                reach = wait_for("the new counter drawn beside the others",
                                 lambda: (last := max(shape[1] for shape in shapes() or [(0, -1)])) > reach and last)

            def plates():
                drawn = shapes()
                # A named counter's number cut out of its plate: a solid shape about as wide as tall.
                found = [shape for shape in drawn
                         if shape[1] - shape[0] + 1 >= 0.7 * shape[2] and shape[2] >= 12 and shape[3] > 0.5]
                return len(drawn) > len(found) == 2 and (drawn, found)
            drawn, found = wait_for("the default counter's number and two named counters' plates", plates,
                                     timeout=10)
            desktop.steady_screenshot("counters-bar")
            for first, last, _, _ in found:
                # A clear column on either side: no other counter's drawing runs into it
                # (what lies within, such as the middle of a 6, is the plate's own).
                self.assertFalse([shape for shape in drawn if not first <= shape[0] <= shape[1] <= last
                                  and shape[0] <= last + 1 and shape[1] >= first - 1],
                                 f"the plate at x {first}..{last} touches its neighbours: {drawn}")
            for app in apps:
                self.assertSilent(desktop, app)


class TrayPreferences(TrayTest):
    def test_an_older_file_reads_unchanged_and_unknown_keys_survive_a_write(self):
        with self.desktop() as desktop:
            desktop.start_panel()
            # As an earlier version left it: a start date and the last update check.
            desktop.write_start_date(noon_days_ago(12), lastUpdateCheck={"date": time.time()})
            older = desktop.preferences_text()
            app = desktop.start_app(APP)
            item = desktop.wait_for_item(app)
            wait_for("the label 12 days", lambda: desktop.label(item) == "12 days", timeout=5)
            self.assertSilent(desktop, app)
            # Every key and value as it was, and no key added.
            self.assertEqual(json.loads(desktop.preferences_text()), json.loads(older))

            # Keys of a newer version stay through this one's writes.
            newer = {"fromANewerVersion": {"nested": [1, "two"]}, "counterColour": "#ff0000"}
            desktop.write_start_date(noon_days_ago(12), **newer)
            app = desktop.start_app(APP)
            item = desktop.wait_for_item(app)
            wait_for("the menu entry", lambda: desktop.pick_menu_entry(item, "Tell me at milestones"))
            wait_for("the choice written",
                     lambda: json.loads(desktop.preferences_text()).get("milestoneAlerts") is True, timeout=5)
            self.assertSilent(desktop, app)
            stored = json.loads(desktop.preferences_text())
            self.assertEqual({key: stored.get(key) for key in newer}, newer)


class TrayHost(TrayTest):
    def test_item_registers_again_when_the_panel_restarts(self):
        with self.desktop() as desktop:
            desktop.write_start_date(noon_days_ago(12))
            desktop.start_panel()
            app = desktop.start_app(APP)
            first = desktop.wait_for_item(app)

            desktop.stop_panel()
            self.assertIsNone(app.poll(), "the program ended with its tray host")
            desktop.start_panel()
            self.assertEqual(self.assertCountShownOnce(desktop, app, "panel-restarted"), first)

    def test_several_counters_register_again_once_each_through_many_panel_restarts(self):
        with self.desktop() as desktop:
            counters = {None: "12 days", "Work": "31 days", "Run": "5 days"}
            desktop.start_panel()
            apps = desktop.start_counters({None: 12, "Work": 31, "Run": 5})

            def each_shown_once():
                items = desktop.each_listed_once(apps)
                return items and {name: desktop.label(item) for name, item in items.items()} == counters
            for restart in range(10):
                with self.subTest(restart=restart):
                    wait_for("every counter's item, once each, with its own count", each_shown_once, timeout=20)
                    self.assertEqual([app.poll() for app in apps.values()], [None] * len(apps),
                                     "a counter ended with its tray host")
                desktop.stop_panel()
                desktop.start_panel()
            for app in apps.values():
                self.assertSilent(desktop, app)

    def test_item_appears_when_a_tray_host_starts_after_the_program(self):
        with self.desktop() as desktop:
            desktop.write_start_date(noon_days_ago(12))
            # As at login, where the session's tray may come up after the program.
            app = desktop.start_app(APP, args=["--autostart"])
            time.sleep(1.5)
            if app.poll() is not None:
                self.fail(f"the program ended without a tray host, status {app.returncode}: "
                          f"{desktop.stop_app(app)!r}")

            desktop.start_panel()
            self.assertCountShownOnce(desktop, app, "panel-started-later")


class TrayPanelPictures(PanelPictures, TrayTest):
    name = "xfce"

    def setUp(self):
        self.host = self.desktop().__enter__()
        self.addCleanup(self.host.close)
        self.host.start_panel()

    def start_for_picture(self):
        self.host.write_start_date(noon_days_ago(12))
        app = self.host.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.host.stop_app(app))
        self.host.wait_for_item(app)

    def panels(self):
        return self.host.windows_of_class("quillmark")


class TrayMidnight(TrayTest):
    DAY = date(2026, 3, 14)

    def start_before_midnight(self, desktop, label):
        """The program on a clock 3 s before the midnight after DAY, its item showing label."""
        app = desktop.start_app(APP, fake_time=f"{self.DAY.isoformat()} 23:59:57")
        item = desktop.wait_for_item(app)
        self.assertEqual(desktop.label(item), label)
        return app, item

    def test_label_turns_within_two_seconds_after_midnight(self):
        with self.desktop() as desktop:
            desktop.write_start_date(local_noon(self.DAY))
            desktop.start_panel()
            started = time.monotonic()
            app, item = self.start_before_midnight(desktop, "0 days")
            # The fake clock started with the process: midnight is 3 s after the start.
            wait_for("the label to turn", lambda: desktop.label(item) == "1 day", timeout=10)
            turned = time.monotonic() - started
            self.assertLess(turned, 3.0 + 2.0, f"the label turned {turned:.1f} s after the start")
            desktop.screenshot("after-midnight")
            self.assertSilent(desktop, app)

    def test_a_milestone_at_midnight_is_one_notification_on_the_desktop(self):
        with self.desktop() as desktop:
            # Day 100 begins at the coming midnight.
            desktop.write_start_date(local_noon(self.DAY - timedelta(days=99)), milestoneAlerts=True)
            desktop.start_panel()
            summaries = desktop.start_notification_service()
            app, item = self.start_before_midnight(desktop, "99 days")
            wait_for("the label to turn", lambda: desktop.label(item) == "100 days", timeout=10)
            wait_for("the notification", lambda: summaries() == ["100 days today"], timeout=10)
            # Kept once the service has taken it.
            wait_for("the milestone kept",
                     lambda: json.loads(desktop.preferences_text()).get("milestoneTold", {}).get("days") == 100,
                     timeout=10)
            desktop.screenshot("milestone-notification")
            self.assertSilent(desktop, app)
            self.assertEqual(summaries(), ["100 days today"])


if __name__ == "__main__":
    unittest.main()
