"""KDE Plasma on X11, headless, as a tray host for end-to-end runs: 5.27
(Debian 12) or 6 (Debian 13), whichever is installed.

Private system and session buses, Xvfb on a display from :90 up, kwin_x11 and
plasmashell; kded (the StatusNotifierWatcher) comes by D-Bus activation. The
tray sits at the bottom right. Every process started for the session, those
the buses activated included, is ended by its PID when it closes; they are
found by the HOME they inherited.
"""

import shutil
import subprocess
import sys

from desktop import patient, HEIGHT, TimeoutError, WATCHER, WIDTH, XSession, wait_for
from screen import Image, luminance

# The major version of the Plasma installed here.
VERSION = 6 if shutil.which("kbuildsycoca6") else 5


THEMES = {
    "light": (["plasma-apply-colorscheme", "BreezeLight"], ["plasma-apply-desktoptheme", "default"]),
    "dark": (["plasma-apply-colorscheme", "BreezeDark"], ["plasma-apply-desktoptheme", "breeze-dark"]),
}


class Plasma(XSession):
    def __init__(self, theme="light", artifacts=None):
        super().__init__(artifacts=artifacts)
        self.theme = theme

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        runtime = self._make_session("quillmark-plasma-", "x11")
        try:
            self.env["NO_AT_BRIDGE"] = "1"
            self.log = self.open_log(f"plasma-{self.theme}.log")
            self._start_buses(runtime)
            self._start_x()
            subprocess.run(["dbus-update-activation-environment", *self.env], env=self.env, check=True,
                           timeout=patient(10), capture_output=True)
            self.run(f"kbuildsycoca{VERSION}", timeout=120)
            if self.theme != "light":
                self.apply_theme(self.theme)
            self._spawn(["kwin_x11", "--replace"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("kwin to manage the screen", lambda: self.has_owner("org.kde.KWin"), timeout=60,
                     interval=0.2)
            self._start_shell()
        except BaseException:
            self.close()
            raise
        return self

    def _make_session(self, prefix, session_type):
        return super()._make_session(prefix, session_type, {
            "XDG_CURRENT_DESKTOP": "KDE",
            "KDE_FULL_SESSION": "true",
            "KDE_SESSION_VERSION": str(VERSION),
            "DESKTOP_SESSION": "plasma",
        })

    def _start_shell(self):
        self.shell = self._spawn(["plasmashell", "--no-respawn"], stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("plasmashell's tray (the StatusNotifierWatcher)", self._tray_ready, timeout=90, interval=0.2)
        self.settled_tray()

    def restart_shell(self):
        """Ends plasmashell and starts it again, as after a crash or an update."""
        self._end(self.shell.pid)
        self.procs.remove(self.shell)
        self._start_shell()

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"plasmashell exited with {self.shell.returncode}")
        return self.has_owner(WATCHER) and self.has_owner("org.kde.plasmashell") and self.panel_window()

    # -- the theme ----------------------------------------------------------

    def apply_theme(self, theme):
        """Switches colours and Plasma theme, and waits until the panel shows them."""
        for command in THEMES[theme]:
            self.run(*command, timeout=60, check=True)
        self.theme = theme
        if not getattr(self, "shell", None):
            return
        try:
            wait_for(f"Plasma's panel to turn {theme}", lambda: self._panel_is(theme), timeout=5, interval=0.2)
        except TimeoutError:
            # Now and then (3 of 16 fresh sessions on two busy cores) plasmashell misses
            # the change: its settings say the new theme, its panel keeps the old one,
            # and applying the same theme again is a no-op. It reads them when it starts.
            print(f"plasmashell kept its panel {'light' if theme == 'dark' else 'dark'}: restarting it",
                  file=sys.stderr)
            self.restart_shell()
            wait_for(f"Plasma's panel to turn {theme}", lambda: self._panel_is(theme), timeout=30, interval=0.2)

    def _panel_is(self, theme):
        x, y, w, h = self.shown_panel_window()
        # The middle of the panel is empty: the task manager has no windows to show.
        colour = Image.load(self.screenshot(f"plasma-theme-{theme}"), (x + w // 2, y + h // 2, 1, 1)).at(0, 0)
        return (luminance(colour) < 0.1) == (theme == "dark")

    # -- the screen ---------------------------------------------------------

    def panel_window(self):
        """Plasma's bottom panel, as (x, y, width, height), or None."""
        for window in (self.run("xdotool", "search", "--onlyvisible", "--class", "plasmashell") or "").split():
            geometry = self.geometry(window)
            if geometry and geometry[2] == WIDTH and geometry[1] + geometry[3] == HEIGHT and geometry[3] < 100:
                return geometry
        return None

    def bar_body(self):
        """What Plasma draws of its bottom panel, as (x, y, width, height): the
        window's rows in the panel's own colour. Plasma 6's floating panel keeps
        a margin of desktop around it inside its window."""
        x, y, w, h = self.shown_panel_window()
        # The middle of the panel is empty: the task manager has no windows to show.
        column = Image.load(self.screenshot("plasma-bar"), (x + w // 2, y, 1, h))
        body = column.at(0, h // 2)
        rows = [row for row in range(h) if max(abs(a - b) for a, b in zip(column.at(0, row), body)) <= 12]
        return x, y + rows[0], w, rows[-1] - rows[0] + 1

    def tray_box(self):
        """The right half of the panel: the system tray and the clock."""
        x, y, w, h = self.shown_panel_window()
        return x + w // 2, y, w - w // 2, h

    def settled_tray(self, name="plasma-tray"):
        """A screenshot of the tray once it stopped changing, as an Image."""
        box = self.tray_box()
        last = []

        def settled():
            shot = Image.load(self.screenshot(name), box)
            same = last and last[-1].pixels == shot.pixels
            last.append(shot)
            return same and shot
        return wait_for("the tray to settle", settled, timeout=30, interval=0.3)
