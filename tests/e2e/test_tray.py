"""The real program under a real tray host (xfce4-panel) on a headless X server.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import json
import subprocess
import time
import unittest
from datetime import date, timedelta

from desktop import patient, APP, LABEL_PLUGIN, TZ, Desktop, local_noon, noon_days_ago, today, wait_for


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


class TrayMenu(TrayTest):
    def test_a_form_picked_in_the_menu_is_what_the_bar_shows_from_then_on(self):
        # A year and a month before today, on a day every month has.
        now = today()
        month = now.month - 1 or 12
        start = date(now.year - 1 - (now.month == 1), month, min(now.day, 28))
        days = (now - start).days
        weeks = f"{days // 7} wks" + (f", {days % 7} day" + "s" * (days % 7 > 1) if days % 7 else "")
        extra = now.day - start.day
        forms = {"weeksAndDays": weeks, "yearsMonthsDays": "1y 1m" + (f" {extra}d" if extra else "")}
        with self.desktop(LABEL_PLUGIN or "systray") as desktop:
            desktop.start_panel()
            desktop.write_start_date(local_noon(start))
            app = desktop.start_app(APP)
            item = desktop.wait_for_item(app)
            wait_for(f"the label {days} days", lambda: desktop.label(item) == f"{days} days", timeout=5)
            for stored, form in forms.items():
                with self.subTest(form=form):
                    wait_for(f"the menu entry {form!r}", lambda: desktop.pick_menu_entry(item, form))
                    wait_for(f"the label {form!r}", lambda: desktop.label(item) == form, timeout=5)
                    self.assertIn(f'"showInBar": "{stored}"', desktop.preferences_text())
                    desktop.steady_screenshot(f"bar-form-{stored}")
            self.assertSilent(desktop, app)

            # The next start shows the form picked last.
            app = desktop.start_app(APP)
            item = desktop.wait_for_item(app)
            last = forms["yearsMonthsDays"]
            wait_for(f"the label {last!r}", lambda: desktop.label(item) == last, timeout=5)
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

    def test_item_appears_when_a_tray_host_starts_after_the_program(self):
        with self.desktop() as desktop:
            desktop.write_start_date(noon_days_ago(12))
            # As at login, where the session's tray may come up after the program.
            app = desktop.start_app(APP, args=["--autostart"])
            time.sleep(1.5)
            self.assertIsNone(app.poll(), "the program ended without a tray host")

            desktop.start_panel()
            self.assertCountShownOnce(desktop, app, "panel-started-later")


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
