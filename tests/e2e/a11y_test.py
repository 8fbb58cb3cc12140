"""The panel for screen readers and keyboards: the real program on a real
xfce4-panel (X11), read over the real accessibility bus, driven by key events
through the X server. Each test brings its own desktop; run each inside its own
dbus-run-session.
"""

import json
import os
import unittest
from pathlib import Path

import accessibility
from desktop import cmdline, days_ago, noon_days_ago, pids_in_home, end_process, wait_for
from panel_test import PanelTest


def long_date(day):
    """A day as Qt's long date names it in US English."""
    return f"{day:%A}, {day:%B} {day.day}, {day.year}"


class PanelForEveryone(PanelTest):
    def setUp(self):
        super().setUp()
        accessibility.enable(self.desktop.env)

    def tree(self):
        return accessibility.read(self.desktop.env)

    def focused(self):
        tree = self.tree()
        return tree and tree["focused"]

    def wait_focus(self, role, name):
        """Waits until the screen reader's focus is on that object; returns it."""
        def there():
            node = self.focused()
            return node and node["role"] == role and node["name"] == name and node
        try:
            return wait_for(f"the focus on {role} {name!r}", there, timeout=10, interval=0.2)
        except AssertionError as e:
            raise AssertionError(f"{e}; the focus is on {self.focused()}") from e

    def key(self, *names):
        self.xdotool("key", *names)

    # Tab steps through the date field's month, day and year before it leaves the field.
    LEAVE_DATE_FIELD = ("Tab", "Tab", "Tab")

    def stored_start(self):
        prefs = Path(self.desktop.env["XDG_CONFIG_HOME"]) / "quillmark/preferences.json"
        return json.loads(prefs.read_text())["startDate"]["date"]

    def test_the_open_panel_is_a_window_of_the_application_and_every_control_has_a_name(self):
        app, item = self.start(days_ago=12)
        self.open_panel(app)
        tree, window = accessibility.shown_window(self.desktop.env)
        shown = {(o["role"], o["name"]) for o in window["objects"]}
        for control in [("spin button", "Start date"), ("push button", "Previous month"),
                        ("push button", "Next month"), ("check box", "Open at login"),
                        ("check box", "Tell me at milestones"),
                        ("push button", "Check for updates"), ("push button", "Quit Quillmark")]:
            self.assertIn(control, shown)
        # Days are named by their whole date; the start date is the one selected.
        selected = [o["name"] for o in window["objects"] if o["role"] == "table cell" and "selected" in o["states"]]
        self.assertEqual(selected, [long_date(days_ago(12))])
        self.assertEqual((tree["focused"]["role"], tree["focused"]["name"]), ("spin button", "Start date"),
                         "the panel's first control does not have the focus")

        # The accessibility bus goes away: the program carries on.
        for pid in pids_in_home(self.desktop.home):
            args = b" ".join(cmdline(pid))
            if b"at-spi" in args or b"accessibility.conf" in args:
                end_process(pid, grace=2)
        self.key(*self.LEAVE_DATE_FIELD, "Left")
        wait_for("the title 13 days", lambda: self.desktop.label(item) == "13 days", timeout=10)
        self.key("Escape")
        self.wait_shown(app, shown=False)
        self.assertIsNone(app.poll(), "the program ended when the accessibility bus went")

    def test_with_the_keyboard_alone_the_date_login_and_update_check_work_and_escape_closes(self):
        app, item = self.start(days_ago=12)
        start = self.stored_start()
        self.open_panel(app)  # the last use of the pointer
        self.wait_focus("spin button", "Start date")
        self.desktop.screenshot("keyboard-opened")

        self.key(*self.LEAVE_DATE_FIELD)
        self.wait_focus("table cell", long_date(days_ago(12)))
        self.key("Left")
        self.wait_focus("table cell", long_date(days_ago(13)))
        wait_for("the title 13 days", lambda: self.desktop.label(item) == "13 days", timeout=10)
        self.assertEqual(self.stored_start(), noon_days_ago(13))
        self.assertEqual(self.stored_start(), start - 86400, "the time of day changed")
        self.desktop.screenshot("keyboard-calendar")

        self.key("Tab")
        self.wait_focus("check box", "Open at login")
        entry = Path(self.desktop.env["XDG_CONFIG_HOME"]) / "autostart/quillmark.desktop"
        self.assertFalse(entry.exists())
        self.key("space")
        wait_for("the autostart entry", entry.exists, timeout=5)
        self.assertIn("checked", self.wait_focus("check box", "Open at login")["states"])

        self.key("Tab")
        self.wait_focus("check box", "Tell me at milestones")
        self.key("Tab")
        self.wait_focus("push button", "Check for updates")
        self.key("space")

        # The check ends (here without a network: it fails) with the focus still on its button.
        def outcome():
            tree = self.tree()
            window = tree and next((w for w in tree["windows"] if w["name"] == "Quillmark"), None)
            return window and [o["name"] for o in window["objects"]
                               if o["role"] == "label" and ("Couldn't check" in o["name"] or "up to date" in o["name"])]
        wait_for("the outcome of the update check", outcome, timeout=30, interval=0.3)
        self.wait_focus("push button", "Check for updates")
        self.desktop.screenshot("keyboard-checked")

        self.key("Escape")
        self.wait_shown(app, shown=False)
        self.assertEqual(self.desktop.label(item), "13 days")
        self.assertEqual(self.stored_start(), noon_days_ago(13))


if __name__ == "__main__":
    unittest.main()
