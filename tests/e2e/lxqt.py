"""LXQt on X11, headless, as a tray host for end-to-end runs: openbox and
lxqt-panel with its default layout, whose bottom panel holds the Status
Notifier plugin (the StatusNotifierWatcher itself), icons only, left of the
system tray, the clock and the show-desktop button.
"""

import subprocess

from desktop import HEIGHT, WATCHER, WIDTH, XSession, wait_for

# The panel's right end: the world clock, which changes by itself, and the
# show-desktop button.
CLOCK_WIDTH = 110


class Lxqt(XSession):
    def __enter__(self):
        runtime = self._make_session("quillmark-lxqt-", "x11", {
            "XDG_CURRENT_DESKTOP": "LXQt",
            "DESKTOP_SESSION": "lxqt",
            # As startlxqt sets it: the panel's default layout is /usr/share/lxqt/panel.conf.
            "XDG_CONFIG_DIRS": "/etc:/etc/xdg:/usr/share",
        })
        try:
            self.log = self.open_log("lxqt.log")
            self._start_buses(runtime)
            self._start_x()
            self.run("dbus-update-activation-environment", *self.env, check=True)
            wm = self._spawn(["openbox"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("openbox to manage the screen", lambda: self._managed(wm), timeout=30, interval=0.2)
            self.shell = self._spawn(["lxqt-panel"], stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("lxqt-panel's Status Notifier plugin (the StatusNotifierWatcher)", self._tray_ready,
                     timeout=60, interval=0.2)
        except BaseException:
            self.close()
            raise
        return self

    def _managed(self, wm):
        if wm.poll() is not None:
            raise RuntimeError(f"openbox exited with {wm.returncode}")
        return "window id" in (self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK") or "")

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"lxqt-panel exited with {self.shell.returncode}")
        return self.has_owner(WATCHER) and self.panel_window()

    def panel_window(self):
        """The bottom panel, as (x, y, width, height), or None."""
        for geometry in self.windows_of_class("lxqt-panel"):
            x, y, w, h = geometry
            if w == WIDTH and y + h == HEIGHT and h < 80:
                return geometry
        return None

    def tray_box(self):
        """The right half of the panel without the clock."""
        x, y, w, h = self.panel_window()
        return x + w // 2, y, w // 2 - CLOCK_WIDTH, h
