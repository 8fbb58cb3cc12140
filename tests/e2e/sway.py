"""sway + waybar, headless, as a tray host for end-to-end runs.

sway will not run as root: when the tests run as root the whole session (its
own session bus, sway, waybar, the program, and every client talking to them)
runs as an unprivileged user, in a throwaway HOME and XDG_RUNTIME_DIR it owns.
Every process is ended by its PID when the session closes; sway's children are
found by the HOME they inherited.
"""

import json
import os
import shutil
import subprocess
from pathlib import Path

from desktop import WATCHER, Desktop, patient, wait_for, wrote
from screen import Image

WIDTH, HEIGHT = 1280, 800
BAR_HEIGHT = 30
ICON_SIZE = 16  # waybar's tray icon size, set in its config

SWAY_CONFIG = f"""\
output HEADLESS-1 mode {WIDTH}x{HEIGHT} position 0 0
xwayland disable
focus_follows_mouse no
exec waybar
"""

WAYBAR_CONFIG = {
    "layer": "top",
    "position": "top",
    "height": BAR_HEIGHT,
    "modules-left": [],
    "modules-center": [],
    "modules-right": ["tray"],
    "tray": {"icon-size": ICON_SIZE, "spacing": 8},
}

# A user without a login of its own, when the tests run as root.
NOBODY = 65534


class Sway(Desktop):
    session_name = "sway"  # the prefix of its HOME, and XDG_CURRENT_DESKTOP ...
    current_desktop = None  # ... unless this names another
    bar_box = (0, 0, WIDTH, BAR_HEIGHT)  # where the bar is on the screen

    def __init__(self, pointer=None, artifacts=None):
        super().__init__(artifacts=artifacts)
        self.pointer = pointer or os.environ.get("QUILLMARK_VIRTUAL_POINTER")
        self.uid = NOBODY if os.geteuid() == 0 else os.geteuid()
        self.gid = NOBODY if os.geteuid() == 0 else os.getegid()

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        runtime = self._make_session(f"quillmark-{self.session_name}-", "wayland", {
            "USER": "nobody" if self.uid == NOBODY else os.environ.get("USER", ""),
            "XDG_CURRENT_DESKTOP": self.current_desktop or self.session_name,
            "WLR_BACKENDS": "headless",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
            "NO_AT_BRIDGE": "1",
        })
        try:
            self._own_dirs(".config/waybar", "shots")
            (self.home / ".config/waybar/config").write_text(json.dumps(WAYBAR_CONFIG))
            self._write_config()
            self._start_buses(runtime, system=False)
            self._start_compositor()
            # The bar's tray (Waybar's, budgie-daemon) is the watcher on this bus.
            wait_for("the bar's tray (the StatusNotifierWatcher)", lambda: self.has_owner(WATCHER), timeout=30)
        except BaseException:
            self.close()
            raise
        return self

    def _write_config(self):
        self._own_dirs(".config/sway")
        (self.home / ".config/sway/config").write_text(SWAY_CONFIG)

    def _own_dirs(self, *paths):
        for path in paths:
            path = self.home / path
            path.mkdir(parents=True, exist_ok=True)
        for root, dirs, files in os.walk(self.home):
            for name in list(dirs) + files:
                try:
                    os.chown(os.path.join(root, name), self.uid, self.gid)
                except PermissionError:
                    # A FUSE folder the session's user mounted (the document portal's,
                    # which waybar starts): not ours to change or walk.
                    if name in dirs:
                        dirs.remove(name)
        os.chown(self.home, self.uid, self.gid)

    def _as_user(self, args):
        if self.uid == os.geteuid():
            return list(args)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--", *args]

    def _spawn(self, args, env=None, **kwargs):
        return super()._spawn(self._as_user(args), env=env, **kwargs)

    def run(self, *args, timeout=10, check=False):
        """Runs a client of this session as its user; returns its stdout."""
        result = subprocess.run(self._as_user(args), env=self.env, capture_output=True, text=True,
                                timeout=patient(timeout), stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout if result.returncode == 0 else None

    def _start_compositor(self):
        self.log = self.open_log("sway.log")
        self.sway = self._spawn(["sway"], stdout=self.log, stderr=subprocess.STDOUT)
        runtime = Path(self.env["XDG_RUNTIME_DIR"])

        def ready():
            if self.sway.poll() is not None:
                raise RuntimeError(f"sway exited with {self.sway.returncode}: {self._log_tail()}")
            sockets = sorted(runtime.glob("sway-ipc.*.sock"))
            displays = sorted(p for p in runtime.glob("wayland-*") if not p.name.endswith(".lock"))
            return sockets and displays and (sockets[0], displays[0].name)

        socket, display = wait_for("sway's IPC socket and Wayland display", ready, timeout=20)
        self.env.update(SWAYSOCK=str(socket), WAYLAND_DISPLAY=display)
        wait_for("sway to answer", lambda: self.run("swaymsg", "-t", "get_version"), timeout=10)

    def _log_tail(self):
        try:
            self.log.flush()
            return Path(self.log.name).read_text(errors="replace")[-2000:]
        except OSError:
            return ""

    def reachable(self, path):
        """path, or a copy of it in HOME when the session's user cannot run it where it is."""
        if self.uid == os.geteuid() or subprocess.run(self._as_user(["test", "-x", path])).returncode == 0:
            return path
        copy = self.home / "bin" / Path(path).name
        copy.parent.mkdir(exist_ok=True)
        shutil.copy2(path, copy)
        self._own_dirs()
        return str(copy)

    # -- the program --------------------------------------------------------

    def start_app(self, binary, fake_time=None):
        return super().start_app(self.reachable(binary), fake_time)

    def write_start_date(self, seconds):
        super().write_start_date(seconds)
        self._own_dirs()

    # -- the bus ------------------------------------------------------------

    def gdbus(self, *args, timeout=5):
        env = dict(self.env, LC_ALL="C.UTF-8")
        try:
            result = subprocess.run(self._as_user(["gdbus", "call", "--session", *args]), env=env,
                                    capture_output=True, text=True, timeout=patient(timeout))
        except subprocess.TimeoutExpired:
            return None
        return result.stdout if result.returncode == 0 else None

    # -- windows --------------------------------------------------------------

    def tree(self):
        out = self.run("swaymsg", "-t", "get_tree", "-r")
        return json.loads(out) if out else {}

    def windows_of(self, pid):
        """sway's nodes of the views the process shows: dicts with floating and rect."""
        found = []

        def walk(node, floating):
            if node.get("pid") == pid and node.get("type") in ("con", "floating_con"):
                found.append(dict(node, is_floating=floating))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(self.tree(), False)
        return found

    # -- the screen and the pointer -----------------------------------------------

    def screenshot(self, name):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        shot = self.home / "shots" / f"{name}.png"
        self.run("grim", str(shot), timeout=20, check=True)
        path = self.artifacts / f"{name}.png"
        shutil.copyfile(shot, path)
        return wrote(path)

    def click(self, x, y, action="click"):
        if not self.pointer:
            raise RuntimeError("QUILLMARK_VIRTUAL_POINTER names no virtual pointer client")
        self.pointer = self.reachable(self.pointer)
        self.run(self.pointer, str(WIDTH), str(HEIGHT), str(x), str(y), action, check=True)

    def key(self, name):
        self.run("wtype", "-k", name, check=True)

    def bar(self, name):
        """A screenshot of the bar alone, as an Image."""
        return Image.load(self.screenshot(name), self.bar_box)
