"""The panel in the desktop's light or dark style: the real program on a real
xfce4-panel, with the real settings portal (xdg-desktop-portal and its GTK
backend, which reads GNOME's color-scheme key from dconf) on the test's bus.

Run inside its own dbus-run-session.
"""

import subprocess
import unittest

from desktop import patient, wait_for
from panel_test import PanelTest


def lightness(picture, x, y):
    """0 (black) to 255 (white): the mean of the pixel's channels."""
    out = subprocess.run(["convert", str(picture), "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True, timeout=patient(20)).stdout
    values = out.splitlines()[-1].split("(", 1)[1].split(")", 1)[0].split(",")[:3]
    return sum(float(v) for v in values) / 3


class PanelColourScheme(PanelTest):
    def set_scheme(self, value):
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme", value],
                       env=self.desktop.env, check=True, timeout=patient(20))

    def panel_lightness(self, app, name):
        """How light the panel's background is, at its lower left corner (a margin, no text)."""
        x, y, _, height = self.wait_shown(app)
        return lightness(self.desktop.screenshot(name), x + 3, y + height - 3)

    def test_the_panel_follows_the_desktops_dark_preference_live(self):
        # The portal picks its GTK backend for GNOME; the program stays on Xfce.
        subprocess.run(["dbus-update-activation-environment", "XDG_CURRENT_DESKTOP=GNOME"],
                       env=self.desktop.env, check=True, timeout=patient(10))
        self.set_scheme("prefer-dark")
        app, item = self.start(days_ago=12)
        self.open_panel(app)
        wait_for("a dark panel", lambda: self.panel_lightness(app, "scheme-dark") < 80, timeout=10)

        # Switched while the program runs: the open panel follows, both ways.
        self.set_scheme("default")
        wait_for("a light panel", lambda: self.panel_lightness(app, "scheme-light") > 180, timeout=10)
        self.set_scheme("prefer-dark")
        wait_for("a dark panel again", lambda: self.panel_lightness(app, "scheme-dark-again") < 80, timeout=10)
        self.assertEqual(self.desktop.label(item), "12 days")
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")


if __name__ == "__main__":
    unittest.main()
