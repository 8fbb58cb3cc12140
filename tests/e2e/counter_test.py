"""More than one counter: the real program as the default counter and as named ones,
side by side on a real xfce4-panel.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import json
import re
import subprocess
import unittest
from pathlib import Path
from types import SimpleNamespace

from desktop import patient, APP, ITEM_INTERFACE, noon_days_ago, wait_for
from panel_test import PanelTest


class Counters(PanelTest):
    def counter_file(self, name):
        return Path(self.desktop.env["XDG_CONFIG_HOME"]) / "quillmark/counters" / name / "preferences.json"

    def write_counter(self, name, days_ago, **more):
        path = self.counter_file(name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(json.dumps({"startDate": {"date": float(noon_days_ago(days_ago))}, **more}))

    def launch(self, *args):
        app = self.desktop.start_app(APP, args=args)
        self.addCleanup(lambda: app.poll() is None and self.desktop.stop_app(app))
        return app

    def item_text(self, item, name):
        return self.desktop.get_property(*item, ITEM_INTERFACE, name) or ""

    def finish(self, app, what):
        wait_for(f"{what} to end", lambda: app.poll() is not None, timeout=20)
        out, err = app.communicate(timeout=patient(5))
        return app.returncode, (out + err).decode(errors="replace")

    def test_two_counters_keep_their_own_items_files_and_panels(self):
        self.desktop.write_start_date(noon_days_ago(12))
        self.write_counter("Work", 31, milestoneAlerts=True)
        self.desktop.start_panel()
        for round_ in ("first", "after a restart"):
            default, work = self.launch(), self.launch("--counter", "Work")
            items = [self.desktop.wait_for_item(app) for app in (default, work)]
            self.assertNotEqual(items[0], items[1])
            for item, label in zip(items, ("12 days", "31 days")):
                wait_for(f"{label} ({round_})", lambda: self.desktop.label(item) == label, timeout=10)
            self.assertEqual(len([entry for entry in self.desktop.registered_items() if entry]), 2)
            # Only the named counter says its name, where a user reads which count is which.
            self.assertIn("Work: 31 days", self.item_text(items[1], "ToolTip"))
            self.assertNotIn("Work", self.item_text(items[0], "ToolTip"))
            self.assertNotEqual(self.item_text(items[0], "Id"), self.item_text(items[1], "Id"))
            if round_ == "first":
                # A second launch of a counter opens that counter's panel, not the other's.
                again = self.launch("--counter", "Work")
                self.assertEqual(self.finish(again, "the second launch"), (0, ""))
                self.wait_shown(work)
                self.assertIsNone(self.panel_geometry(default))
                self.desktop.screenshot("counters-work-panel")
            for app in (default, work):
                self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")
        self.assertEqual(json.loads(self.desktop.preferences_text())["startDate"]["date"],
                         float(noon_days_ago(12)))
        self.assertEqual(json.loads(self.counter_file("Work").read_text())["startDate"]["date"],
                         float(noon_days_ago(31)))

    def test_a_name_that_could_escape_its_folder_is_refused(self):
        self.desktop.start_panel()
        config = Path(self.desktop.env["XDG_CONFIG_HOME"])
        for name in ("../../escaped", "..", ""):
            with self.subTest(name=name):
                status, said = self.finish(self.launch("--counter", name), "the refused launch")
                self.assertEqual(status, 2)
                self.assertRegex(said, r"^quillmark: a counter's name cannot be ")
        self.assertEqual(self.desktop.registered_items(), [])
        self.assertFalse((config.parent / "escaped").exists() or (config / "escaped").exists())
        self.assertFalse((config / "quillmark").exists(), "a refused name left a folder")

    def test_new_counter_in_the_menu_asks_for_a_name_and_starts_it(self):
        app, item = self.start(days_ago=12)
        before = set(self.desktop.registered_items())
        wait_for("the menu entry", lambda: self.desktop.pick_menu_entry(item, "New counter\u2026"), timeout=5)
        dialog = wait_for("the dialog", lambda: self.xdotool("search", "--onlyvisible", "--name",
                                                             "^New counter$").split(), timeout=10)[0]
        self.xdotool("windowfocus", "--sync", dialog)
        # A name with a "/" cannot be taken: the dialog says why and stays.
        self.xdotool("type", "--delay", "20", "a/b")
        self.xdotool("key", "Return")
        self.desktop.screenshot("counters-name-refused")
        self.assertTrue(self.xdotool("search", "--onlyvisible", "--name", "^New counter$").split())
        self.xdotool("key", "ctrl+a", "BackSpace")
        self.xdotool("type", "--delay", "20", "Gym")
        self.xdotool("key", "Return")
        new = wait_for("the new counter's item",
                       lambda: [entry for entry in self.desktop.registered_items() if entry and entry not in before],
                       timeout=20)[0]
        service, _, path = new.partition("/")
        added = (service, "/" + path if path else "/StatusNotifierItem")
        wait_for("the new counter to ask for its date",
                 lambda: "Gym: Set start date" in self.item_text(added, "ToolTip"), timeout=10)
        # Its first run opens its welcome panel, as any first run does.
        owner = self.desktop.gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                   "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", added[0])
        gym = SimpleNamespace(pid=int(re.search(r"uint32 (\d+)", owner).group(1)))
        self.wait_shown(gym)
        self.assertEqual(self.desktop.label(item), "12 days", "the first counter changed")
        self.desktop.screenshot("counters-new-welcome")


if __name__ == "__main__":
    unittest.main()
