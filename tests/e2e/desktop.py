"""A headless desktop for end-to-end runs: Xvfb, a real xfce4-panel as tray
host on the session bus, and the program under test, all in a throwaway HOME.

Run inside dbus-run-session: every instance uses the session bus it finds.
Every process started here is ended by its PID when the desktop closes.
"""

import itertools
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from datetime import date, datetime, timedelta
from pathlib import Path
from zoneinfo import ZoneInfo

APP = os.environ.get("QUILLMARK_BIN", "quillmark")
TZ = "Europe/Berlin"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"


# Waits are for states. On a busy machine (shared CI, sanitizers) a state comes
# later, so every deadline stretches by this factor; it costs time only when a
# wait fails.
PATIENCE = float(os.environ.get("QUILLMARK_TEST_PATIENCE", "3"))


def patient(seconds):
    """How long something that takes at most `seconds` on an idle machine may take
    here: the one place every deadline of these tests comes from."""
    return seconds * PATIENCE


# Every picture and log the rigs write under artifacts/, with when it was last
# written (a count): the runner (e2erun.py) names those of a test that fails.
WRITTEN = {}
_writes = itertools.count()


def wrote(path):
    """Notes that a rig wrote path; returns it."""
    path = Path(path)
    WRITTEN[path] = next(_writes)
    return path


def today():
    """Today's date in TZ, the desktops' zone."""
    return datetime.now(ZoneInfo(TZ)).date()


def days_ago(days):
    return today() - timedelta(days=days)


def local_noon(day):
    """Seconds since 1970 of noon on `day` in TZ."""
    return datetime(day.year, day.month, day.day, 12, tzinfo=ZoneInfo(TZ)).timestamp()


def noon_days_ago(days):
    """Seconds since 1970 of noon `days` days before today, both in TZ."""
    return local_noon(days_ago(days))

PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="{plugin}">{extra}</property>
  </property>
</channel>
"""

# xfce4-panel's plugin that shows an item's label beside its icon, where the
# release has one (Debian 12's xfce4-sntray-plugin; Xfce 4.20's own systray
# hosts StatusNotifierItems but shows icons only).
LABEL_PLUGIN = "sntray" if Path("/usr/share/xfce4/panel/plugins/sntray.desktop").exists() else None

# The sntray host shows labels only with this key set.
SNTRAY_LABELS = """
      <property name="plugins" type="empty">
        <property name="plugin-1" type="empty">
          <property name="show-ayatana-labels" type="bool" value="true"/>
        </property>
      </property>
    """


class TimeoutError(AssertionError):
    pass


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    """Returns the first truthy value of predicate(), or fails after timeout
    (stretched by patient())."""
    started = time.monotonic()
    deadline = started + patient(timeout)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {time.monotonic() - started:.0f} s waiting for {what}")
        time.sleep(interval)


def gvariant_strings(text):
    """The string literals of a gdbus reply such as (<['a', 'b']>,)."""
    def unescape(literal):
        return re.sub(r"\\u([0-9a-fA-F]{4})|\\(.)",
                      lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), literal)
    return [unescape(s) for s in re.findall(r"'((?:[^'\\]|\\.)*)'", text)]


class Desktop:
    def __init__(self, plugin="systray", tz="Europe/Berlin", artifacts=None):
        self.plugin = plugin
        self.tz = tz
        self.artifacts = Path(artifacts or os.environ.get("QUILLMARK_ARTIFACTS", "artifacts"))
        self.procs = []
        self.panel = None
        self.display = None

    # -- life cycle ---------------------------------------------------------

    def __enter__(self):
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise RuntimeError("run under dbus-run-session")
        self.home = Path(tempfile.mkdtemp(prefix="quillmark-e2e-"))
        runtime = self.home / "run"
        runtime.mkdir(mode=0o700)
        self.env = dict(os.environ)
        self.env.update(
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_CACHE_HOME=str(self.home / ".cache"),
            XDG_DATA_HOME=str(self.home / ".local/share"),
            XDG_RUNTIME_DIR=str(runtime),
            NO_AT_BRIDGE="1",
            TZ=self.tz,
            LANG="en_US.UTF-8",
            LC_ALL="en_US.UTF-8",
        )
        self.env.pop("QT_QPA_PLATFORM", None)
        try:
            self._start_x()
            self._write_panel_config()
            subprocess.run(
                ["dbus-update-activation-environment", "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                 "DISPLAY", "NO_AT_BRIDGE", "TZ"],
                env=self.env, check=True, timeout=patient(10))
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for proc in reversed(self.procs):
            self._end(proc.pid)
        # Whatever else runs in this HOME (the panel's wrapper-2.0 plugins,
        # the bus-activated xfconfd) was started for this desktop too.
        for pid in self._pids_in_home():
            self._end(pid)
        for proc in self.procs:
            try:
                proc.communicate(timeout=patient(5))
            except (subprocess.TimeoutExpired, ValueError):
                pass
        # A desktop that logs its processes' output to a file in HOME.
        if getattr(self, "log", None):
            self.log.close()
        remove_home(self.home)

    def _end(self, pid):
        end_process(pid, grace=3)

    def _pids_in_home(self):
        return pids_in_home(self.home)

    def _spawn(self, args, env=None, **kwargs):
        proc = subprocess.Popen(args, env=env or self.env, stdin=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    # -- a whole session (the rigs that bring their own buses) ---------------

    def _make_session(self, prefix, session_type, desktop_env):
        """A throwaway HOME with its runtime folder, and a session's environment in
        it plus desktop_env; returns the runtime folder."""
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
            "TZ": self.tz,
            "LANG": "en_US.UTF-8",
            "LC_ALL": "en_US.UTF-8",
            **desktop_env,
        }
        return runtime

    def _start_buses(self, runtime, system=True):
        """A session bus in the runtime folder, and a system bus of its own."""
        if not system:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus(["--session", f"--address=unix:path={runtime}/bus"])
            return
        config = self.home / "system-bus.conf"
        config.write_text(SYSTEM_BUS_CONFIG.format(socket=runtime / "system_bus_socket"))
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus(["--config-file", str(config)])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus(
            ["--session", f"--address=unix:path={runtime}/bus"])

    def _bus(self, args):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", *args, "--nofork", "--nopidfile", f"--print-address={write_fd}"],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=getattr(self, "log", None) or subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise RuntimeError(f"dbus-daemon {' '.join(args)} did not start")
        return address

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        # -noreset: an X server resets when its last client leaves, and refuses the
        # connections that come meanwhile (a program started then aborts, Qt finding
        # no display); a session's display keeps clients all along.
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x600x24", "-nolisten", "tcp",
                     "-noreset"],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display
        wait_for("the X server", lambda: subprocess.run(
            ["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True, timeout=patient(5)).returncode == 0)

    def _write_panel_config(self):
        config = self.home / ".config/xfce4/xfconf/xfce-perchannel-xml"
        config.mkdir(parents=True)
        extra = SNTRAY_LABELS if self.plugin == "sntray" else ""
        (config / "xfce4-panel.xml").write_text(PANEL_XML.format(plugin=self.plugin, extra=extra))

    # -- the panel ----------------------------------------------------------

    def start_panel(self):
        self.panel = self._spawn(["xfce4-panel", "--disable-wm-check"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the tray host's watcher", lambda: self.has_owner(WATCHER))

    def stop_panel(self):
        """Kills the panel and its plugin processes, which would outlive it."""
        children = _descendants(self.panel.pid)
        self._end(self.panel.pid)
        for pid in children:
            self._end(pid)
        self.panel.wait(timeout=patient(5))
        wait_for("the watcher to leave the bus", lambda: not self.has_owner(WATCHER))

    # -- the program --------------------------------------------------------

    def write_start_date(self, seconds, **more):
        """The preferences file with the start date and any other keys given."""
        prefs = self.home / ".config/quillmark/preferences.json"
        prefs.parent.mkdir(parents=True, exist_ok=True)
        prefs.write_text(json.dumps({"startDate": {"date": float(seconds)}, **more}))

    def start_counters(self, days_ago):
        """The default counter and the named ones of days_ago ({name: days}, None for
        the default), each started as its own process: {name: process}."""
        for name, days in days_ago.items():
            if name is None:
                self.write_start_date(noon_days_ago(days))
                continue
            path = self.home / ".config/quillmark/counters" / name / "preferences.json"
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(json.dumps({"startDate": {"date": float(noon_days_ago(days))}}))
        return {name: self.start_app(APP, args=["--counter", name] if name else []) for name in days_ago}

    def each_listed_once(self, apps):
        """Whether the watcher lists one item for each process and no other: their items."""
        items = {name: self.item_of(app.pid) for name, app in apps.items()}
        return len(self.registered_items()) == len(apps) and all(items.values()) and items

    def clear_start_date(self):
        (self.home / ".config/quillmark/preferences.json").unlink(missing_ok=True)

    def preferences_text(self):
        return (self.home / ".config/quillmark/preferences.json").read_text()

    def start_app(self, binary, fake_time=None, args=()):
        """Starts the program with args; with fake_time ("YYYY-MM-DD hh:mm:ss",
        local) its clock starts there and runs on, timers included."""
        env = dict(self.env)
        if fake_time:
            env.update(LD_PRELOAD=_libfaketime(), FAKETIME=f"@{fake_time}")
        return self._spawn([binary, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def stop_app(self, proc):
        self._end(proc.pid)
        out, err = proc.communicate(timeout=patient(5))
        if proc in self.procs:
            self.procs.remove(proc)
        return (out or b"").decode(errors="replace") + (err or b"").decode(errors="replace")

    # -- the bus ------------------------------------------------------------

    def gdbus(self, *args, timeout=5):
        # C.UTF-8 is always there; gdbus prints non-ASCII text as "?" in a locale that is not.
        env = dict(self.env, LC_ALL="C.UTF-8")
        try:
            result = subprocess.run(["gdbus", "call", "--session", *args], env=env,
                                    capture_output=True, text=True, timeout=patient(timeout))
        except subprocess.TimeoutExpired:
            # A desktop busy starting up answers late: no answer yet, ask again.
            return None
        return result.stdout if result.returncode == 0 else None

    def has_owner(self, name):
        reply = self.gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                           "--method", "org.freedesktop.DBus.NameHasOwner", name)
        return reply is not None and "true" in reply

    def get_property(self, service, path, interface, name):
        return self.gdbus("--dest", service, "--object-path", path,
                          "--method", "org.freedesktop.DBus.Properties.Get", interface, name)

    def registered_items(self):
        reply = self.get_property(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems")
        return gvariant_strings(reply) if reply else []

    def item_of(self, pid):
        """The (service, path) the watcher lists for the process, or None."""
        for entry in self.registered_items():
            # "bus name/path", or GNOME's extension's "bus name@path".
            service, _, path = entry.partition("/")
            service = service.rstrip("@")
            path = "/" + path if path else "/StatusNotifierItem"
            if f"-{pid}-" in service:
                return service, path
            owner = self.gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                               "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", service)
            if owner and re.search(rf"\b{pid}\b", owner):
                return service, path
        return None

    def wait_for_item(self, proc, timeout=10):
        return wait_for(f"process {proc.pid} to register its tray item", lambda: self.item_of(proc.pid), timeout)

    def label(self, item):
        reply = self.get_property(*item, ITEM_INTERFACE, "XAyatanaLabel")
        strings = gvariant_strings(reply) if reply else []
        return strings[0] if strings else None

    def pick_menu_entry(self, item, label):
        """Clicks the entry of the item's menu labelled `label` over com.canonical.dbusmenu,
        as a host does when the user picks it. False while there is no such entry."""
        reply = self.get_property(*item, ITEM_INTERFACE, "Menu")
        path = re.search(r"objectpath '([^']+)'", reply or "")
        if not path:
            return False
        menu = ["--dest", item[0], "--object-path", path.group(1)]
        layout = self.gdbus(*menu, "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "@as []") or ""
        entry = re.search(r"\((\d+), \{[^}]*'label': <'" + re.escape(label) + "'>", layout)
        if not entry:
            return False
        return self.gdbus(*menu, "--method", "com.canonical.dbusmenu.Event", entry.group(1), "clicked",
                          "<0>", "0") is not None

    # -- desktop notifications ----------------------------------------------

    def start_notification_service(self):
        """Xfce's notification daemon on the session bus, and a monitor of the
        Notify calls it gets; returns a function that lists their summaries."""
        found = sorted(Path("/usr/lib").glob("*/xfce4/notifyd/xfce4-notifyd"))
        if not found:
            raise RuntimeError("xfce4-notifyd is not installed")
        log = self.home / "notify-calls.txt"
        with open(log, "wb") as out:
            self._spawn(["dbus-monitor", "--session",
                         "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
                        stdout=out, stderr=subprocess.DEVNULL)
        wait_for("the monitor", lambda: log.stat().st_size > 0)
        self._spawn([str(found[0])], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the notification service", lambda: self.has_owner("org.freedesktop.Notifications"))
        return lambda: notify_summaries(log.read_text(errors="replace"))

    # -- X clients and windows ------------------------------------------------

    def run(self, *args, timeout=10, check=False):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=patient(timeout),
                                stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout if result.returncode == 0 else None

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

    def windows_of_class(self, name):
        found = []
        for window in (self.run("xdotool", "search", "--onlyvisible", "--class", name) or "").split():
            geometry = self.geometry(window)
            if geometry and geometry[2] > 1 and geometry[3] > 1:
                found.append(geometry)
        return found

    # -- the screen ---------------------------------------------------------

    def screenshot(self, name):
        self.artifacts.mkdir(parents=True, exist_ok=True)
        path = self.artifacts / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True, timeout=patient(20),
                       capture_output=True)
        return wrote(path)

    def steady_screenshot(self, name):
        """A screenshot once two in a row are the same but for a text cursor's few
        pixels: a host has finished drawing what just changed (a new label, a
        window that maps and paints)."""
        from screen import Image
        last = []

        def same():
            pixels = Image.load(self.screenshot(name)).pixels
            settled = bool(last) and len(last[0]) == len(pixels) and \
                sum(a != b for a, b in zip(last[0], pixels)) <= 3 * 60
            last[:] = [pixels]
            return settled
        wait_for(f"the screen to settle for {name}", same, timeout=10, interval=0.1)
        return self.artifacts / f"{name}.png"

    def open_log(self, name):
        """A log file in artifacts/ for the desktop's own processes, kept after the run."""
        self.artifacts.mkdir(parents=True, exist_ok=True)
        return open(wrote(self.artifacts / name), "w")


# The screen of the desktops that run a whole session (XSession).
WIDTH, HEIGHT = 1280, 800
FIRST_DISPLAY = 90


class XSession(Desktop):
    """A whole desktop session on Xvfb: private system and session buses and a
    clean environment in a throwaway HOME (_make_session, _start_buses).
    Subclasses start the desktop itself."""

    def _start_x(self):
        for number in range(FIRST_DISPLAY, FIRST_DISPLAY + 20):
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            xvfb = self._spawn(["Xvfb", f":{number}", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp",
                                "-noreset"],  # as above
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env["DISPLAY"] = f":{number}"
            wait_for("the X server", lambda: xvfb.poll() is not None or self.run("xdotool", "getdisplaygeometry"),
                     timeout=15)
            if xvfb.poll() is None:
                self.display = f":{number}"
                return
            self.procs.remove(xvfb)  # lost the display to another run: try the next one
        raise RuntimeError("no free X display from :90 up")

    def shown_panel_window(self):
        """The desktop's bar (its rig's panel_window) once it is shown where it
        belongs: just after start-up, and while it changes its theme, a shell may
        map it again or move it."""
        return wait_for("the desktop's bar", self.panel_window, timeout=30, interval=0.2)

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y), "click", str(button), check=True)

    def key(self, name):
        self.run("xdotool", "key", name, check=True)


def notify_summaries(monitored):
    """The summaries of the Notify calls in dbus-monitor's output: the fourth
    string of each (app name, id, icon, summary, body...)."""
    summaries = []
    for call in monitored.split("method call ")[1:]:
        if "member=Notify" not in call:
            continue
        strings = re.findall(r'^\s*(?:string|uint32) "?(.*?)"?$', call, re.M)
        if len(strings) >= 4:
            summaries.append(strings[3])
    return summaries


def _libfaketime():
    found = sorted(Path("/usr/lib").glob("*/faketime/libfaketime.so.1"))
    if not found:
        raise RuntimeError("libfaketime is not installed")
    return str(found[0])


# A private system bus for desktops that need one: anyone may own, send and receive.
SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow receive_type="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
"""


def end_process(pid, grace):
    """SIGTERM, then SIGKILL after grace seconds."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and _alive(pid):
        time.sleep(0.02)
    if _alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def cmdline(pid):
    """A process's arguments; [] once it has gone."""
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[:-1]
    except OSError:
        return []


def pids_in_home(home):
    """Live processes whose environment has HOME=home: what buses and desktops
    started on their own, which outlive their parents."""
    marker = b"\0" + f"HOME={home}".encode() + b"\0"
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            environ = b"\0" + (entry / "environ").read_bytes() + b"\0"
        except OSError:
            continue
        if marker in environ and _alive(int(entry.name)):
            pids.append(int(entry.name))
    return pids


def remove_home(home):
    """Removes a desktop's throwaway HOME, first detaching what its services mounted
    there (the document portal's FUSE folder under XDG_RUNTIME_DIR)."""
    prefix = str(home).rstrip("/") + "/"
    try:
        mounts = [line.split()[4] for line in Path("/proc/self/mountinfo").read_text().splitlines()]
    except OSError:
        mounts = []
    for point in sorted((m.encode().decode("unicode_escape") for m in mounts if m.startswith(prefix)),
                        key=len, reverse=True):
        for unmount in (["fusermount3", "-u", "-z", point], ["umount", "-l", point]):
            try:
                if subprocess.run(unmount, capture_output=True, timeout=patient(10)).returncode == 0:
                    break
            except (OSError, subprocess.TimeoutExpired):
                continue
    shutil.rmtree(home, ignore_errors=True)


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _descendants(pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            ppid = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry.name))
    found, stack = [], [pid]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found
