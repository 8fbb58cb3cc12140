"""MATE on X11, headless, as a tray host for end-to-end runs: marco and
mate-panel with its default layout, whose top panel holds the notification
area (the StatusNotifierWatcher) at its right end, beside the clock.
"""

import subprocess

from desktop import WATCHER, WIDTH, XSession, wait_for


class Mate(XSession):
    def __enter__(self):
        runtime = self._make_session("quillmark-mate-", "x11",
                                     {"XDG_CURRENT_DESKTOP": "MATE", "DESKTOP_SESSION": "mate"})
        try:
            self.log = self.open_log("mate.log")
            self._start_buses(runtime)
            self._start_x()
            self.run("dbus-update-activation-environment", *self.env, check=True)
            wm = self._spawn(["marco", "--replace", "--no-composite"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("marco to manage the screen", lambda: self._managed(wm), timeout=30, interval=0.2)
            self.shell = self._spawn(["mate-panel"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("mate-panel's notification area (the StatusNotifierWatcher)", self._tray_ready,
                     timeout=60, interval=0.2)
        except BaseException:
            self.close()
            raise
        return self

    def _managed(self, wm):
        if wm.poll() is not None:
            raise RuntimeError(f"marco exited with {wm.returncode}; see {self.home / 'mate.log'}")
        return "window id" in (self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") or "")

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"mate-panel exited with {self.shell.returncode}")
        return self.has_owner(WATCHER) and self.panel_window()

    def panel_window(self):
        """The top panel, as (x, y, width, height), or None."""
        for geometry in self.windows_of_class("mate-panel"):
            if geometry[:3] == (0, 0, WIDTH) and geometry[3] < 60:
                return geometry
        return None

    def tray_box(self):
        """The top panel from its middle up to the clock, which changes by itself:
        the notification area grows leftwards from the clock."""
        x, y, w, h = self.panel_window()
        clock = self.windows_of_class("clock-applet")
        end = min((c[0] for c in clock if c[1] == y), default=x + w)
        return x + w // 2, y, end - (x + w // 2), h
