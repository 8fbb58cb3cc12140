"""Cinnamon on X11, headless, as a tray host for end-to-end runs: the cinnamon
shell (its own window manager, drawn with Mesa's software renderer on Xvfb)
with its default bottom panel, and xapp-sn-watcher, which hands
StatusNotifierItems to the panel's XApp status applet.
"""

import subprocess

from desktop import HEIGHT, WATCHER, WIDTH, XSession, wait_for
from screen import Image, luminance

# The clock at the panel's right end, and the corner bar beside it.
CLOCK_WIDTH = 120


class Cinnamon(XSession):
    def __enter__(self):
        runtime = self._make_session("quillmark-cinnamon-", "x11", {
            "XDG_CURRENT_DESKTOP": "X-Cinnamon",
            "DESKTOP_SESSION": "cinnamon",
            # Xvfb has no GPU: Mesa's llvmpipe draws the shell.
            "LIBGL_ALWAYS_SOFTWARE": "1",
        })
        try:
            self.log = self.open_log("cinnamon.log")
            self._start_buses(runtime)
            self._start_x()
            self.run("dbus-update-activation-environment", *self.env, check=True)
            self.shell = self._spawn(["cinnamon", "--replace"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("Cinnamon to finish starting", self._running, timeout=90, interval=0.3)
            wait_for("Cinnamon's panel", self.panel_window, timeout=30, interval=0.3)
            # The panel's status applet starts xapp-sn-watcher by D-Bus activation.
            wait_for("xapp-sn-watcher (the StatusNotifierWatcher)", self._tray_ready, timeout=30, interval=0.2)
        except BaseException:
            self.close()
            raise
        return self

    def _running(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"cinnamon exited with {self.shell.returncode}; see {self.home / 'cinnamon.log'}")
        # Main.RunState.RUNNING: the panels and their applets are loaded.
        reply = self.gdbus("--dest", "org.Cinnamon", "--object-path", "/org/Cinnamon",
                           "--method", "org.Cinnamon.GetRunState")
        return reply is not None and reply.strip() == "(2,)"

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"cinnamon exited with {self.shell.returncode}")
        return self.has_owner(WATCHER)

    def panel_window(self):
        """The bottom panel, as (x, y, width, height), or None while it is not drawn.
        Cinnamon draws its panels on its own stage, not in windows of their own:
        the panel is the rows at the bottom of the screen in the panel's colour."""
        column = Image.load(self.screenshot("cinnamon-bar"), (WIDTH // 2, 0, 1, HEIGHT))
        body = column.at(0, HEIGHT - 2)
        if luminance(body) < 0.01:
            return None  # the black of a bare X screen
        rows = 1
        while rows < HEIGHT and column.at(0, HEIGHT - 2 - rows) == body:
            rows += 1
        rows += 1  # the edge row
        return (0, HEIGHT - rows, WIDTH, rows) if rows < 100 else None

    def tray_box(self):
        """The right half of the panel without the clock, which changes by itself."""
        x, y, w, h = self.panel_window()
        return x + w // 2, y, w // 2 - CLOCK_WIDTH, h
