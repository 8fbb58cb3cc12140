"""KDE Plasma on X11, headless, as a tray host for end-to-end runs: 5.27
(Debian 12) or 6 (Debian 13), whichever is installed.

Private system and session buses, Xvfb on a display from :90 up, kwin_x11 and
plasmashell; kded (the StatusNotifierWatcher) comes by D-Bus activation. The
tray sits at the bottom right. Every process started for the session, those
the buses activated included, is ended by its PID when it closes; they are
found by the HOME they inherited.
"""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from desktop import SYSTEM_BUS_CONFIG, WATCHER, Desktop, wait_for
from screen import Image, luminance

WIDTH, HEIGHT = 1280, 800
FIRST_DISPLAY = 90
# The major version of the Plasma installed here.
VERSION = 6 if shutil.which("kbuildsycoca6") else 5


THEMES = {
    "light": (["plasma-apply-colorscheme", "BreezeLight"], ["plasma-apply-desktoptheme", "default"]),
    "dark": (["plasma-apply-colorscheme", "BreezeDark"], ["plasma-apply-desktoptheme", "breeze-dark"]),
}


class Plasma(Desktop):
    def __init__(self, theme="light", artifacts=None):
        super().__init__(artifacts=artifacts)
        self.theme = theme

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        runtime = self._make_session("quillmark-plasma-", "x11")
        try:
            self.env["NO_AT_BRIDGE"] = "1"
            self.log = open(self.home / "plasma.log", "w")
            self._start_buses(runtime)
            self._start_x()
            subprocess.run(["dbus-update-activation-environment", *self.env], env=self.env, check=True,
                           timeout=10, capture_output=True)
            self.run(f"kbuildsycoca{VERSION}", timeout=120)
            if self.theme != "light":
                self.apply_theme(self.theme)
            self._spawn(["kwin_x11", "--replace"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("kwin to manage the screen", lambda: self.has_owner("org.kde.KWin"), timeout=60,
                     interval=0.2)
            self.shell = self._spawn(["plasmashell", "--no-respawn"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("plasmashell's tray (the StatusNotifierWatcher)", self._tray_ready, timeout=90, interval=0.2)
            self.settled_tray()
        except BaseException:
            self.close()
            raise
        return self

    def _make_session(self, prefix, session_type):
        """A throwaway HOME with its runtime folder, and a Plasma session's environment
        in it; returns the runtime folder."""
        self.home = Path(tempfile.mkdtemp(prefix=prefix))
        runtime = self.home / "run"
        runtime.mkdir(mode=0o700)
        for path in (".config", ".cache", ".local/share"):
            (self.home / path).mkdir(parents=True)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "USER": os.environ.get("USER", "root"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_SESSION_TYPE": session_type,
            "XDG_CURRENT_DESKTOP": "KDE",
            "KDE_FULL_SESSION": "true",
            "KDE_SESSION_VERSION": str(VERSION),
            "DESKTOP_SESSION": "plasma",
            "TZ": self.tz,
            "LANG": "en_US.UTF-8",
            "LC_ALL": "en_US.UTF-8",
        }
        return runtime

    def _start_buses(self, runtime):
        config = self.home / "system-bus.conf"
        config.write_text(SYSTEM_BUS_CONFIG.format(socket=runtime / "system_bus_socket"))
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus(["--config-file", str(config)])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus(
            ["--session", f"--address=unix:path={runtime}/bus"])

    def _bus(self, args):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", *args, "--nofork", "--nopidfile", f"--print-address={write_fd}"],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise RuntimeError(f"dbus-daemon {' '.join(args)} did not start")
        return address

    def _start_x(self):
        for number in range(FIRST_DISPLAY, FIRST_DISPLAY + 20):
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            xvfb = self._spawn(["Xvfb", f":{number}", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env["DISPLAY"] = f":{number}"
            wait_for("the X server", lambda: xvfb.poll() is not None or self.run("xdotool", "getdisplaygeometry"),
                     timeout=15)
            if xvfb.poll() is None:
                self.display = f":{number}"
                return
            self.procs.remove(xvfb)  # lost the display to another run: try the next one
        raise RuntimeError("no free X display from :90 up")

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"plasmashell exited with {self.shell.returncode}")
        return self.has_owner(WATCHER) and self.has_owner("org.kde.plasmashell") and self.panel_window()

    def run(self, *args, timeout=10, check=False):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout,
                                stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout if result.returncode == 0 else None

    # -- the theme ----------------------------------------------------------

    def apply_theme(self, theme):
        """Switches colours and Plasma theme, and waits until the panel shows them."""
        for command in THEMES[theme]:
            self.run(*command, timeout=60, check=True)
        self.theme = theme
        if getattr(self, "shell", None):
            wait_for(f"Plasma's panel to turn {theme}", lambda: self._panel_is(theme), timeout=30, interval=0.2)

    def _panel_is(self, theme):
        x, y, w, h = self.panel_window()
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
        x, y, w, h = self.panel_window()
        # The middle of the panel is empty: the task manager has no windows to show.
        column = Image.load(self.screenshot("plasma-bar"), (x + w // 2, y, 1, h))
        body = column.at(0, h // 2)
        rows = [row for row in range(h) if max(abs(a - b) for a, b in zip(column.at(0, row), body)) <= 12]
        return x, y + rows[0], w, rows[-1] - rows[0] + 1

    def geometry(self, window):
        out = self.run("xwininfo", "-id", window) or ""
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        try:
            return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        except (KeyError, ValueError):
            return None

    def tray_box(self):
        """The right half of the panel: the system tray and the clock."""
        x, y, w, h = self.panel_window()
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

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y), "click", str(button), check=True)

    def key(self, name):
        self.run("xdotool", "key", name, check=True)

    def windows_of_class(self, name):
        found = []
        for window in (self.run("xdotool", "search", "--onlyvisible", "--class", name) or "").split():
            geometry = self.geometry(window)
            if geometry and geometry[2] > 1 and geometry[3] > 1:
                found.append(geometry)
        return found
