"""The real program in the user's language on a real xfce4-panel: the title it
gives the tray, and its panel, kept as pictures in artifacts/ to look over for
text that does not fit the 280-pixel panel.

Each test brings its own desktop; run every test inside its own dbus-run-session.
"""

import subprocess
import unittest

from desktop import patient, APP, LABEL_PLUGIN, TZ, Desktop, noon_days_ago, wait_for
from panel_test import PanelTest

# locale, days counted, the title the tray gets
LANGUAGES = {
    "de": ("de_DE.UTF-8", 22, "22 Tage"),
    "ru": ("ru_RU.UTF-8", 22, "22 дня"),
    # A right-to-left mark and an isolated count (Arabic digits, as ar_EG writes them).
    "ar": ("ar_EG.UTF-8", 22, "\u200f\u2066٢٢\u2069 يومًا"),
}


def steady_picture(desktop, name, crop):
    """A picture of part of the screen (crop: "WxH+X+Y") once it shows more than one
    colour and stays the same between two shots: the window or bar is drawn."""
    signatures = []

    def drawn():
        picture = desktop.screenshot(name)
        subprocess.run(["convert", str(picture), "-crop", crop, "+repage", str(picture)], check=True, timeout=patient(20))
        colours, pixels = subprocess.run(["identify", "-format", "%k %#", str(picture)], capture_output=True,
                                         text=True, check=True, timeout=patient(20)).stdout.split()
        signatures.append(pixels)
        return int(colours) > 2 and len(signatures) > 1 and signatures[-1] == signatures[-2] and picture
    return wait_for(f"{name} to be drawn", drawn, timeout=10)


class LanguageTest(PanelTest):
    def speak(self, language):
        locale = LANGUAGES[language][0]
        self.desktop.env.update(LANG=locale, LC_ALL=locale)

    def shoot_panel(self, app, name):
        """A picture of the panel alone; returns the panel's width."""
        x, y, width, height = self.wait_shown(app)
        steady_picture(self.desktop, name, f"{width}x{height}+{x}+{y}")
        return width

    def shoot_label(self, language, days, title):
        """A picture of the title as text in a bar that shows it (sntray with labels on;
        where the release has no such Xfce plugin, the GNOME tests show the label)."""
        locale = LANGUAGES[language][0]
        if not LABEL_PLUGIN:
            return
        with Desktop(plugin=LABEL_PLUGIN, tz=TZ) as desktop:
            desktop.env.update(LANG=locale, LC_ALL=locale)
            desktop.write_start_date(noon_days_ago(days))
            desktop.start_panel()
            app = desktop.start_app(APP)
            try:
                item = desktop.wait_for_item(app)
                wait_for(f"the title {title!r}", lambda: desktop.label(item) == title, timeout=5)
                steady_picture(desktop, f"language-{language}-bar", "1024x30+0+0")
            finally:
                self.assertEqual(desktop.stop_app(app), "", "the program wrote output")
        # The bus starts xfconfd for this test's own desktop again.
        subprocess.run(["dbus-update-activation-environment", "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                        "DISPLAY", "NO_AT_BRIDGE", "TZ"], env=self.desktop.env, check=True, timeout=patient(10))

    def check_language(self, language):
        _, days, title = LANGUAGES[language]
        # First, as one session bus holds one xfce4-panel and one xfconfd at a time.
        self.shoot_label(language, days, title)
        self.speak(language)
        self.desktop.write_start_date(noon_days_ago(days))
        app, item = self.start()
        wait_for(f"the title {title!r}", lambda: self.desktop.label(item) == title, timeout=5)

        self.open_panel(app)
        self.assertEqual(self.shoot_panel(app, f"language-{language}-main"), 280)
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")

        # The first run: the welcome view opens by itself.
        self.desktop.clear_start_date()
        app = self.desktop.start_app(APP)
        self.addCleanup(lambda: app.poll() is None and self.desktop.stop_app(app))
        self.desktop.wait_for_item(app)
        self.assertEqual(self.shoot_panel(app, f"language-{language}-welcome"), 280)
        self.assertEqual(self.desktop.stop_app(app), "", "the program wrote output")


class LanguageGerman(LanguageTest):
    def test_title_and_panel_in_german(self):
        self.check_language("de")


class LanguageRussian(LanguageTest):
    def test_title_and_panel_in_russian(self):
        self.check_language("ru")


class LanguageArabic(LanguageTest):
    def test_title_and_a_mirrored_panel_in_arabic(self):
        self.check_language("ar")


if __name__ == "__main__":
    unittest.main()
