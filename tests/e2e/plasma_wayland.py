"""KDE Plasma 6 on Wayland, headless, as a tray host for end-to-end runs:
kwin_wayland on a virtual output with Xwayland, and plasmashell on it.

Private buses as in plasma.Plasma. KWin has no pointer when headless: clicks
go through its fake input device (the e2e_fake_input client), which it offers
with its permission checks off. What the tests need to know of the screen
comes from the real host: the windows' places from KWin's scripting, the
item's place from plasmashell's accessibility tree.
"""

import json
import os
import subprocess
import uuid
from pathlib import Path

from desktop import patient, WATCHER, gvariant_strings, wait_for
from plasma import HEIGHT, WIDTH, Plasma

FAKE_INPUT = os.environ.get("QUILLMARK_FAKE_INPUT", "e2e_fake_input")


class PlasmaWayland(Plasma):
    def __enter__(self):
        runtime = self._make_session("quillmark-plasmaw-", "wayland")
        try:
            self.env.update({
                "WAYLAND_DISPLAY": "wayland-quillmark",
                # The fake input device and the window list are for trusted clients only.
                "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
            })
            self.log = self.open_log("plasma-wayland.log")
            self._start_buses(runtime)
            subprocess.run(["dbus-update-activation-environment", *self.env], env=self.env, check=True,
                           timeout=patient(10), capture_output=True)
            self.run("kbuildsycoca6", timeout=120)
            sockets = set(Path("/tmp/.X11-unix").glob("X*"))
            self.kwin = self._spawn(["kwin_wayland", "--virtual", "--xwayland", "--no-lockscreen",
                                     "--width", str(WIDTH), "--height", str(HEIGHT),
                                     "--socket", self.env["WAYLAND_DISPLAY"]],
                                    env=dict(self.env, QT_LOGGING_RULES="kwin_scripting.debug=true;js.debug=true"),
                                    stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("kwin_wayland and its Xwayland", lambda: self._xwayland(sockets), timeout=60, interval=0.2)
            subprocess.run(["dbus-update-activation-environment", "DISPLAY"], env=self.env, check=True,
                           timeout=patient(10), capture_output=True)
            self.shell = self._spawn(["plasmashell", "--no-respawn"], env=dict(self.env, QT_QPA_PLATFORM="wayland"),
                                     stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("plasmashell's tray (the StatusNotifierWatcher)", self._tray_ready, timeout=90, interval=0.3)
        except BaseException:
            self.close()
            raise
        return self

    def _xwayland(self, before):
        if self.kwin.poll() is not None:
            raise RuntimeError(f"kwin_wayland exited with {self.kwin.returncode}")
        if not self.has_owner("org.kde.KWin"):
            return False
        new = set(Path("/tmp/.X11-unix").glob("X*")) - before
        if not new:
            return False
        self.display = ":" + sorted(new)[0].name[1:]
        self.env["DISPLAY"] = self.display
        return self.run("xwininfo", "-root") is not None

    def _tray_ready(self):
        if self.shell.poll() is not None:
            raise RuntimeError(f"plasmashell exited with {self.shell.returncode}")
        return self.has_owner(WATCHER) and self.has_owner("org.kde.plasmashell") and self.panel_window()

    # -- KWin's windows -----------------------------------------------------

    def kwin_windows(self):
        """Every window KWin shows, as dicts: caption, resourceClass, dock, x, y, width, height."""
        token = uuid.uuid4().hex
        script = self.home / f"list-{token}.js"
        script.write_text(
            "print('%s' + JSON.stringify(workspace.stackingOrder.filter(w => !w.minimized && !w.deleted)"
            ".map(w => ({caption: w.caption, resourceClass: w.resourceClass, dock: w.dock,"
            " x: w.frameGeometry.x, y: w.frameGeometry.y, width: w.frameGeometry.width,"
            " height: w.frameGeometry.height}))));\n" % token)
        reply = self.gdbus("--dest", "org.kde.KWin", "--object-path", "/Scripting", "--method",
                           "org.kde.kwin.Scripting.loadScript", str(script), token)
        number = reply and reply.strip("()\n,").split()[-1]
        if not number or int(number) < 0:
            raise RuntimeError(f"KWin did not load a script: {reply}")
        try:
            self.gdbus("--dest", "org.kde.KWin", "--object-path", f"/Scripting/Script{number}",
                       "--method", "org.kde.kwin.Script.run")
            line = wait_for("KWin's script to print the window list", lambda: self._printed(token), timeout=10)
        finally:
            self.gdbus("--dest", "org.kde.KWin", "--object-path", "/Scripting", "--method",
                       "org.kde.kwin.Scripting.unloadScript", token)
        return json.loads(line)

    def _printed(self, token):
        self.log.flush()
        for line in Path(self.log.name).read_text(errors="replace").splitlines():
            at = line.find(token)
            if at >= 0:
                return line[at + len(token):]
        return None

    def quillmark_windows(self):
        """The program's windows KWin shows, as (x, y, width, height)."""
        return [(w["x"], w["y"], w["width"], w["height"]) for w in self.kwin_windows()
                if w["resourceClass"].lower() == "quillmark"]

    # -- plasmashell's panel ------------------------------------------------

    def evaluate(self, script):
        """What a Plasma desktop script prints, run by plasmashell."""
        reply = self.gdbus("--dest", "org.kde.plasmashell", "--object-path", "/PlasmaShell", "--method",
                           "org.kde.PlasmaShell.evaluateScript", script)
        if reply is None:
            raise RuntimeError("plasmashell did not run the script")
        strings = gvariant_strings(reply)
        return strings[0] if strings else ""

    def bottom_panel(self):
        """Plasma's bottom panel as its script sees it: a dict with height (its
        thickness), floating, and the system tray's geometry in the panel window."""
        return json.loads(self.evaluate(
            "var p = panels().filter(function (p) { return p.location == 'bottom'; })[0];"
            "var tray = p.widgets('org.kde.plasma.systemtray')[0];"
            "print(JSON.stringify({height: p.height, floating: p.floating, tray: tray.geometry}));"))

    def bar_body(self):
        """What Plasma draws of its bottom panel, as (x, y, width, height): its
        thickness, in the middle of its window (a floating panel keeps a margin
        of desktop around it inside the window)."""
        x, y, w, h = self.shown_panel_window()
        thickness = int(self.bottom_panel()["height"])
        return x, y + (h - thickness) // 2, w, thickness

    def tray_box(self):
        """The system tray, as (x, y, width, height) on the screen."""
        x, y, _, _ = self.shown_panel_window()
        tray = self.bottom_panel()["tray"]
        return (round(x + tray["x"]), round(y + tray["y"]), round(tray["width"]), round(tray["height"]))

    def panel_window(self):
        """Plasma's bottom panel window, as (x, y, width, height), or None."""
        for w in self.kwin_windows():
            if w["dock"] and w["width"] == WIDTH and w["y"] + w["height"] == HEIGHT and w["height"] < 100:
                return w["x"], w["y"], w["width"], w["height"]
        return None

    # -- input --------------------------------------------------------------

    def click(self, x, y, button=1):
        if button != 1:
            raise ValueError("the fake input client clicks the left button only")
        result = subprocess.run([FAKE_INPUT, str(x), str(y)], env=self.env, capture_output=True, text=True,
                                timeout=patient(10))
        if result.returncode != 0:
            raise RuntimeError(f"{FAKE_INPUT} failed ({result.returncode}): {result.stderr.strip()}")
