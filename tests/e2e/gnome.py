"""GNOME Shell (43 on Debian 12, 48 on Debian 13, 50 on testing) with the
AppIndicator extension as the tray host, headless, on X11 (Xvfb; not in GNOME 50,
which has no X11 session) or on Wayland (mutter's headless backend, programs on
Xwayland, optionally on a monitor scaled as a HiDPI screen is, with mutter's
native Xwayland scaling where it has it).

GnomeDesktop starts its own system and session buses, settings, the shell and
the program in a throwaway HOME, gives real pointer and key input (xdotool on
X11, mutter's RemoteDesktop API on Wayland), takes screenshots and ends every
process it caused (the shell's Xwayland, bus-activated services) by its PID.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop import (_descendants, end_process, ITEM_INTERFACE, patient, TZ, wait_for, WATCHER, wrote, XSession)  # noqa: E402

EXTENSION = "ubuntu-appindicators@ubuntu.com"
SCREEN = (1280, 800)
# The shell can take a while to come up on a loaded 2-core machine.
STARTUP_TIMEOUT = 60


SETTINGS = [
    ("org.gnome.shell", "disable-user-extensions", "false"),
    ("org.gnome.shell", "enabled-extensions", f"['{EXTENSION}']"),
    ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"),
    ("org.gnome.desktop.interface", "enable-hot-corners", "false"),
    ("org.gnome.desktop.notifications", "show-banners", "false"),
    # Never idle: a shell with a lock screen would lock it in the middle of a test.
    ("org.gnome.desktop.session", "idle-delay", "0"),
]

BTN_LEFT = 0x110
KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "Down": 0xFF54, "alt": 0xFFE9, "F4": 0xFFC1}
# The names whose owners the shell lets take screenshots: gnome-screenshot's
# (GNOME 43 to 48), then the settings daemon's media keys (GNOME 50's list).
SCREENSHOT_CALLERS = ("org.gnome.Screenshot", "org.gnome.SettingsDaemon.MediaKeys")

_options = None


def shell_options():
    """The command-line options this gnome-shell knows ("--x11", "--sm-disable", ...)."""
    global _options
    if _options is None:
        out = subprocess.run(["gnome-shell", "--help-all"], capture_output=True, text=True,
                             timeout=patient(30)).stdout
        _options = set(re.findall(r"^\s+(--[a-z0-9-]+)", out, re.M))
    return _options


def shell_version():
    """"50.5" for GNOME Shell 50.5."""
    out = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True, timeout=patient(30)).stdout
    found = re.search(r"(\d+(?:\.\w+)*)", out)
    return found.group(1) if found else "0"


def has_x11_session():
    return "--x11" in shell_options()


def _free_display(first=80):
    """The first X display number from `first` up with neither a lock nor a socket."""
    for number in range(first, first + 100):
        if not Path(f"/tmp/.X{number}-lock").exists() and not Path(f"/tmp/.X11-unix/X{number}").exists():
            return number
    raise RuntimeError("no free X display number")


# The physical size of the virtual monitor of a scaled Wayland session.
SCALED_SCREEN = (2560, 1600)
SCALING_FEATURES = ("scale-monitor-framebuffer", "xwayland-native-scaling")


class GnomeDesktop(XSession):
    def __init__(self, mode="x11", tz=TZ, artifacts=None, scaled=False, extension=True, lockable=False):
        if mode not in ("x11", "wayland"):
            raise ValueError(f"unknown mode {mode!r}")
        if mode == "x11" and not has_x11_session():
            raise ValueError("this GNOME Shell has no X11 session")
        if scaled and mode != "wayland":
            raise ValueError("a scaled monitor needs the Wayland session")
        super().__init__(tz=tz, artifacts=artifacts)
        self.mode = mode
        self.scaled = scaled
        # Without the extension the shell has no tray at all, as GNOME is by default.
        self.extension = extension
        # With a display manager on the system bus the shell has its lock screen.
        self.lockable = lockable
        self.shell = None
        self.bus = None
        self._buses = 0
        self._input = None
        self._last_press = None  # when the rig last pressed a button (time.monotonic())
        self._double_click_s = None

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        self.runtime = self._make_session("quillmark-gnome-", self.mode, {
            "XDG_CURRENT_DESKTOP": "GNOME",
            "XDG_SESSION_DESKTOP": "gnome",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
        })
        try:
            self._start_buses(self.runtime)
            for schema, key, value in SETTINGS:
                self.gsettings(schema, key, value)
            if not self.extension:
                self.gsettings("org.gnome.shell", "enabled-extensions", "[]")
            if self.scaled:
                # Fractional scales and X clients drawn at the monitor's own
                # resolution (mutter 47 and later; 43 scales them up itself).
                known = subprocess.run(["gsettings", "range", "org.gnome.mutter", "experimental-features"],
                                       env=self.env, capture_output=True, text=True, timeout=patient(20)).stdout
                features = [f for f in SCALING_FEATURES if f"'{f}'" in known]
                self.gsettings("org.gnome.mutter", "experimental-features", str(features))
            if self.lockable:
                self._start_display_manager()
            if self.mode == "x11":
                self._start_x11_shell()
            else:
                self._start_wayland_shell()
            self._wait_until_ready()
        except BaseException:
            self.close()
            raise
        return self

    def close(self):
        if self.bus is not None:
            self.bus.close_sync(None)
            self.bus = None
        # The program first, the shell (which ends its Xwayland), then whatever
        # the buses started for this HOME, then the buses themselves.
        for proc in reversed(self.procs):
            if proc is not self.shell and proc not in self._bus_procs():
                self._end(proc.pid)
        if self.shell is not None:
            children = _descendants(self.shell.pid)
            self._end(self.shell.pid)
            for pid in children:
                self._end(pid)
        for _ in range(3):
            for pid in self._pids_in_home():
                if pid not in [p.pid for p in self._bus_procs()]:
                    self._end(pid)
        for proc in self._bus_procs():
            self._end(proc.pid)
        for pid in self._pids_in_home():
            self._end(pid)
        super().close()

    def _bus_procs(self):
        return self.procs[:self._buses]

    def _end(self, pid):
        end_process(pid, grace=5)

    def _spawn(self, args, env=None, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        return super()._spawn(args, env=env, **kwargs)

    def _start_buses(self, runtime):
        # Bus-activated services inherit this environment: HOME marks them as ours.
        super()._start_buses(runtime)
        self._buses = len(self.procs)
        # Every call a host makes on the item or its menu, for tests to read.
        self._calls = self.home / "item-calls.log"
        self._spawn(["dbus-monitor", "--address", self.env["DBUS_SESSION_BUS_ADDRESS"],
                     f"type='method_call',interface='{ITEM_INTERFACE}'",
                     "type='method_call',interface='com.canonical.dbusmenu',member='Event'"],
                    stdout=open(self._calls, "w"))
        # Every label an item announces.
        self._signals = self.home / "item-signals.log"
        self._spawn(["dbus-monitor", "--address", self.env["DBUS_SESSION_BUS_ADDRESS"],
                     f"type='signal',interface='{ITEM_INTERFACE}',member='XAyatanaNewLabel'"],
                    stdout=open(self._signals, "w"))
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def gsettings(self, schema, key, value):
        subprocess.run(["gsettings", "set", schema, key, value], env=self.env, check=True, timeout=patient(20),
                       capture_output=True)

    def _start_x11_shell(self):
        number = _free_display()
        for number in range(number, number + 20):
            read_fd, write_fd = os.pipe()
            xvfb = self._spawn(["Xvfb", f":{number}", "-displayfd", str(write_fd), "-screen", "0",
                                f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],  # see desktop.py
                               pass_fds=(write_fd,))
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                started = pipe.readline().strip()
            if started:
                break
            xvfb.wait(timeout=patient(10))
        else:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{started}"
        self.env["DISPLAY"] = self.display
        self.shell = self._spawn(["gnome-shell", "--x11", "--replace"] + self._no_session_manager(),
                                 stderr=self._log("gnome-shell"))

    def _start_wayland_shell(self):
        self.env["WAYLAND_DISPLAY"] = f"quillmark-{os.getpid()}"
        size = SCALED_SCREEN if self.scaled else SCREEN
        self.shell = self._spawn(["gnome-shell", "--wayland", "--headless"] + self._no_session_manager() + [
                                  f"--virtual-monitor={size[0]}x{size[1]}",
                                  f"--wayland-display={self.env['WAYLAND_DISPLAY']}"],
                                 stderr=self._log("gnome-shell"))

    def _start_display_manager(self):
        manager = self._spawn([sys.executable, str(Path(__file__).with_name("display_manager.py")),
                               shell_version()], stdout=subprocess.PIPE, stderr=self._log("display-manager"))
        if manager.stdout.readline().strip() != b"ready":
            raise RuntimeError("the display manager stand-in did not start")

    @staticmethod
    def _no_session_manager():
        # GNOME 50 dropped the option along with its session-manager client.
        return ["--sm-disable"] if "--sm-disable" in shell_options() else []

    def _log(self, name):
        log = self.open_log(f"gnome-{self.mode}-{name}.log")
        if name == "gnome-shell":
            self._shell_log = Path(log.name)
        return log

    def shell_log(self):
        """What the shell has written to its log so far."""
        return self._shell_log.read_text(errors="replace")

    def _xwayland(self):
        """(display, authority file) of the shell's Xwayland, or None. Mutter
        holds two displays' locks itself, the public one first, and starts
        Xwayland when the first client comes."""
        numbers = []
        for lock in Path("/tmp").glob(".X*-lock"):
            try:
                if int(lock.read_text().strip()) == self.shell.pid:
                    numbers.append(int(lock.name[2:-5]))
            except (OSError, ValueError):
                continue
        auth = sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))
        if not numbers or not auth:
            return None
        return f":{min(numbers)}", str(auth[0])

    def _wait_until_ready(self):
        def shell_up():
            if self.shell.poll() is not None:
                raise RuntimeError(f"gnome-shell ended with status {self.shell.returncode}")
            return self.has_owner("org.gnome.Shell")
        wait_for("GNOME Shell on the bus", shell_up, timeout=STARTUP_TIMEOUT, interval=0.2)
        # Printed when the startup animation has ended and the shell draws the desktop.
        wait_for("GNOME Shell to finish starting", lambda: shell_up() and "GNOME Shell started" in
                 self._shell_log.read_text(errors="replace"), timeout=STARTUP_TIMEOUT, interval=0.2)
        if self.mode == "wayland":
            found = wait_for("the shell's Xwayland", self._xwayland, timeout=STARTUP_TIMEOUT, interval=0.2)
            self.display, auth = found
            self.env["DISPLAY"] = self.display
            if auth:
                self.env["XAUTHORITY"] = auth
            wait_for("Xwayland to answer", lambda: subprocess.run(
                ["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True, timeout=patient(20)).returncode == 0,
                timeout=STARTUP_TIMEOUT, interval=0.2)
            self._input = RemoteInput(self.bus)
            # What a session's settings daemon tells X clients (Xft.dpi, which
            # follows the monitor's scale where Xwayland scales natively).
            self._xsettings = self._spawn(["/usr/libexec/gsd-xsettings"], stderr=self._log("gsd-xsettings"))
            wait_for("gsd-xsettings to set Xft.dpi", self.xft_dpi, timeout=STARTUP_TIMEOUT, interval=0.2)
        if self.extension:
            wait_for("the extension's StatusNotifierWatcher", lambda: self.has_owner(WATCHER),
                     timeout=STARTUP_TIMEOUT, interval=0.2)
        # The shell starts in the overview; a user leaves it with Escape.
        deadline = time.monotonic() + patient(STARTUP_TIMEOUT)
        while self.overview_active():
            if time.monotonic() > deadline:
                raise AssertionError("the shell stayed in the overview")
            self.key("Escape")
            try:
                wait_for("the overview to close", lambda: not self.overview_active(), timeout=3, interval=0.1)
            except AssertionError:
                pass
        subprocess.run(["dbus-update-activation-environment", "--all"], env=self.env, timeout=patient(10),
                       capture_output=True)

    # -- the bus ------------------------------------------------------------

    def call(self, dest, path, interface, method, args=None, reply_type=None, timeout_ms=int(patient(10000))):
        reply = self.bus.call_sync(dest, path, interface, method, args,
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NONE, timeout_ms, None)
        return reply.unpack() if reply is not None else None

    def try_call(self, *args, **kwargs):
        try:
            return self.call(*args, **kwargs)
        except GLib.Error:
            return None

    def has_owner(self, name):
        reply = self.try_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")
        return bool(reply and reply[0])

    def get_property(self, dest, path, interface, name):
        reply = self.try_call(dest, path, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (interface, name)), "(v)")
        return reply[0] if reply else None

    def overview_active(self):
        return bool(self.get_property("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive"))

    def logical_monitor(self):
        """(x, y, width, height, scale) of the primary monitor in the shell's
        logical coordinates, from mutter's DisplayConfig."""
        _, monitors, logical, props = self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                                "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None)
        x, y, scale, _, _, specs, _ = next(entry for entry in logical if entry[4])
        monitor = next(m for m in monitors if m[0] == specs[0])
        mode = next(m for m in monitor[1] if m[6].get("is-current"))
        width, height = mode[1], mode[2]
        if props.get("layout-mode", 1) == 1:  # logical layout: sizes divided by the scale
            width, height = round(width / scale), round(height / scale)
        return x, y, width, height, scale

    def set_scale(self, wanted):
        """Scales the monitor by the supported scale nearest to `wanted`; returns it."""
        serial, monitors, _, _ = self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                           "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None)
        monitor = monitors[0]
        mode = next(m for m in monitor[1] if m[6].get("is-current"))
        scale = min(mode[5], key=lambda s: abs(s - wanted))
        config = GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})",
                              (serial, 1, [(0, 0, scale, 0, True, [(monitor[0][0], mode[0], {})])], {}))
        self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig", "ApplyMonitorsConfig", config)
        wait_for(f"the monitor at scale {scale}", lambda: abs(self.logical_monitor()[4] - scale) < 0.01, timeout=10)
        return scale

    def xft_dpi(self):
        """Xft.dpi in the X resources of the display, or None."""
        found = re.search(r"^Xft\.dpi:\s*([\d.]+)", self.x("xrdb", "-query"), re.M)
        return float(found.group(1)) if found else None

    def registered_items(self):
        return self.get_property(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems") or []

    def item_of(self, pid):
        """The (service, path) the watcher lists for the process, or None."""
        for entry in self.registered_items():
            # "bus name/path", or GNOME's extension's "bus name@path".
            service, _, path = entry.partition("/")
            service = service.rstrip("@")
            path = "/" + path if path else "/StatusNotifierItem"
            owner = self.try_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (service,)), "(u)")
            if owner and owner[0] == pid:
                return service, path
        return None

    def wait_for_item(self, proc, timeout=15):
        return wait_for(f"process {proc.pid} to register its tray item", lambda: self.item_of(proc.pid), timeout)

    def item_property(self, item, name):
        return self.get_property(*item, ITEM_INTERFACE, name)

    def label(self, item):
        return self.item_property(item, "XAyatanaLabel")

    def menu_layout(self, item):
        """The item's menu as [(id, properties, children)], read with GetLayout, or None."""
        path = self.item_property(item, "Menu")
        if not path:
            return None
        reply = self.try_call(item[0], path, "com.canonical.dbusmenu", "GetLayout",
                              GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        if reply is None:
            return None

        def entries(children):
            return [(node[0], node[1], entries(node[2])) for node in children]
        return entries(reply[1][2])

    def item_calls(self):
        """The names of the methods hosts have called on items and menus so far,
        in order, e.g. ["Activate", "Event:clicked"]."""
        calls = []
        for line in self._calls.read_text(errors="replace").splitlines():
            found = re.search(r"^method call .* member=(\w+)$", line)
            if found:
                calls.append(found.group(1))
            elif calls and calls[-1] == "Event" and line.strip().startswith('string "'):
                calls[-1] = "Event:" + line.strip()[8:-1]
        return calls

    def announced_labels(self):
        """Every label items have announced with XAyatanaNewLabel so far, in order."""
        labels, last = [], None
        for line in self._signals.read_text(errors="replace").splitlines():
            if line.startswith("signal "):
                last = "member=XAyatanaNewLabel" in line
            elif last and line.strip().startswith('string "'):
                labels.append(line.strip()[8:-1])
                last = False
        return labels

    def lock_screen(self, locked):
        """Locks the session as a user does, or unlocks it as the unlock dialog does, and
        waits until the shell says so."""
        saver = ("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver")
        self.call(*saver, "SetActive", GLib.Variant("(b)", (locked,)))
        wait_for(f"the screen to be {'locked' if locked else 'unlocked'}",
                 lambda: self.call(*saver, "GetActive") == (locked,), timeout=10, interval=0.2)

    # -- the program --------------------------------------------------------

    def clear_start_date(self):
        super().clear_start_date()
        shutil.rmtree(self.home / ".config/autostart", ignore_errors=True)

    def start_app(self, binary, *extra, args=()):
        env = dict(self.env)
        # The program picks its platform plugin itself, as it does in a user's session.
        return self._spawn([binary, *extra, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def start_other_window(self, x, y):
        """Another program's window at (x, y), 300x120, to click on; returns its process."""
        return self._spawn(["xmessage", "-geometry", f"300x120+{x}+{y}", "another window"], env=dict(self.env),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # -- X11 windows (Xvfb, or the shell's Xwayland) ------------------------

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=patient(10)).stdout

    def windows_of(self, proc, wm_class=None):
        """[(x, y, width, height)] of the process's viewable X11 windows (or of a
        WM_CLASS, for programs that do not tell their process id)."""
        found = []
        search = ["--class", wm_class] if wm_class else ["--pid", str(proc.pid)]
        for window in self.x("xdotool", "search", "--onlyvisible", *search).split():
            info = self.x("xwininfo", "-id", window)
            values = {k: int(v) for k, v in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
            if "Map State: IsViewable" in info and len(values) == 4:
                found.append((values["Absolute upper-left X"], values["Absolute upper-left Y"],
                              values["Width"], values["Height"]))
        return found

    def active_pid(self):
        """The process id of the X11 window that has the focus, or None."""
        out = self.x("xdotool", "getactivewindow", "getwindowpid").strip()
        return int(out) if out.isdigit() else None

    # -- input --------------------------------------------------------------

    def click(self, x, y, count=1):
        """A click (count=2: a double click) of the left button at (x, y). Its first
        press comes once the shell's double-click time has passed since the last
        press, so a single click is never taken for the second half of a double one.
        The margin is wide: on two busy cores a click 0.5 s after the answers to a
        double click's presses was still taken for its second half."""
        if self._last_press is not None:
            if self._double_click_s is None:
                out = self.x("gsettings", "get", "org.gnome.desktop.peripherals.mouse", "double-click")
                self._double_click_s = int(out.split()[-1]) / 1000 if out.split() else 0.4
            wait_for("the shell's double-click time to pass",
                     lambda: time.monotonic() - self._last_press > self._double_click_s + 0.6,
                     timeout=5, interval=0.02)
        if self.mode == "x11":
            self.x("xdotool", "mousemove", str(x), str(y))
            # The X server stamps each press as it takes it: 40 ms apart, as a hand's.
            self.x("xdotool", "click", "--repeat", str(count), "--delay", "40", "1")
        else:
            self._input.move(x, y)
            self._input.click(BTN_LEFT, count)
        self._last_press = time.monotonic()

    def move(self, x, y):
        if self.mode == "x11":
            self.x("xdotool", "mousemove", str(x), str(y))
        else:
            self._input.move(x, y)

    def key(self, name):
        if self.mode == "x11":
            self.x("xdotool", "key", name)
        else:
            self._input.key(*(KEYSYMS[part] for part in name.split("+")))

    # -- the screen ---------------------------------------------------------

    def screenshot(self, name):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        path = self.artifacts / f"gnome-{self.mode}-{name}.png"
        path.unlink(missing_ok=True)
        if self.mode == "x11":
            subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True, timeout=patient(20),
                           capture_output=True)
        else:
            # The shell answers only callers that own one of a few names.
            for caller in SCREENSHOT_CALLERS:
                self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                          GLib.Variant("(su)", (caller, 4)), "(u)")
                try:
                    ok, _ = self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                      "org.gnome.Shell.Screenshot", "Screenshot",
                                      GLib.Variant("(bbs)", (False, False, str(path))), "(bs)",
                                      timeout_ms=int(patient(20000)))
                    break
                except GLib.Error as e:
                    if "AccessDenied" not in str(e) or caller == SCREENSHOT_CALLERS[-1]:
                        raise
            if not ok:
                raise RuntimeError("the shell took no screenshot")
        return wrote(path)


class RemoteInput:
    """Pointer and keyboard through mutter's RemoteDesktop API. The session
    lives as long as the connection that made it."""

    def __init__(self, bus):
        self.bus = bus
        self.session = self._call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                  "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
        self._session_call("Start")
        self.position = None

    def _call(self, dest, path, interface, method, args, reply_type=None):
        reply = self.bus.call_sync(dest, path, interface, method, args,
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NONE, int(patient(10000)), None)
        return reply.unpack() if reply is not None else None

    def _session_call(self, method, args=None):
        return self._call("org.gnome.Mutter.RemoteDesktop", self.session,
                          "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def move(self, x, y):
        # Without a screen-cast stream there is no absolute motion: go to the
        # top-left corner once (motion is clamped to the screen), then move
        # from the last place. Passing the corner again would cross the bar's
        # other buttons, which takes an open menu away.
        if self.position is None:
            self._session_call("NotifyPointerMotionRelative", GLib.Variant("(dd)", (-10000.0, -10000.0)))
            self.position = (0.0, 0.0)
        dx, dy = float(x) - self.position[0], float(y) - self.position[1]
        self._session_call("NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy)))
        self.position = (float(x), float(y))

    def click(self, code, count=1):
        """count presses and releases of a button, sent all at once. Mutter stamps
        each event when its main loop takes the call: waiting for one answer before
        sending the next press would, on a busy machine, stretch a double click over
        more than the double-click time, and a real device's events carry the time
        they happened."""
        pending, errors = [2 * count], []

        def answered(bus, result):
            try:
                bus.call_finish(result)
            except GLib.Error as e:
                errors.append(e)
            pending[0] -= 1
        for _ in range(count):
            for pressed in (True, False):
                self.bus.call("org.gnome.Mutter.RemoteDesktop", self.session,
                              "org.gnome.Mutter.RemoteDesktop.Session", "NotifyPointerButton",
                              GLib.Variant("(ib)", (code, pressed)), None, Gio.DBusCallFlags.NONE,
                              int(patient(10000)), None, answered)
        context = GLib.MainContext.default()
        while pending[0]:
            context.iteration(True)
        if errors:
            raise errors[0]

    def key(self, *keysyms):
        """Presses the keys in order and releases them the other way round (a chord)."""
        for keysym in keysyms:
            self._session_call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
        for keysym in reversed(keysyms):
            self._session_call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))


class Image:
    """A screenshot's pixels, read through ImageMagick."""

    def __init__(self, path):
        self.path = Path(path)
        data = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"], check=True, capture_output=True,
                              timeout=patient(20)).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.data = data[header.end():]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def brightness(self, x, y):
        r, g, b = self.pixel(x, y)
        return (r * 299 + g * 587 + b * 114) // 1000

    def crop(self, box, path):
        x0, y0, x1, y1 = box
        subprocess.run(["convert", str(self.path), "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", str(path)],
                       check=True, capture_output=True, timeout=patient(20))
        return path

    def bar_height(self):
        """Rows from the top that the shell's bar covers: until the colour of an
        empty stretch of it changes."""
        x = self.width // 4
        top = self.pixel(x, 0)
        for y in range(1, self.height // 4):
            if sum(abs(a - b) for a, b in zip(self.pixel(x, y), top)) > 30:
                return y
        raise AssertionError("no top bar in the screenshot")

    def changed(self, other, box, threshold=60):
        """(bounding box, count) of the pixels in box that differ from other's."""
        x0, y0, x1, y1 = box
        found, count = None, 0
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                if sum(abs(a - b) for a, b in zip(self.pixel(x, y), other.pixel(x, y))) > threshold:
                    count += 1
                    found = (x, y, x + 1, y + 1) if found is None else (
                        min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1))
        return found, count

    def bright_pixels(self, box, level=170):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.brightness(x, y) >= level)

    def text_lines(self, box, level=150, min_height=6):
        """[(top, bottom, middle x)] of the runs of rows in box that hold bright
        pixels: lines of light text on a dark menu."""
        x0, y0, x1, y1 = box
        lines, start, xs = [], None, []
        for y in range(y0, y1 + 1):
            row = [x for x in range(x0, x1) if y < y1 and self.brightness(x, y) >= level]
            if row and start is None:
                start, xs = y, []
            if row:
                xs += row
            elif start is not None:
                if y - start >= min_height:
                    lines.append((start, y, sorted(xs)[len(xs) // 2]))
                start = None
        return lines
