"""What a screen reader reads of the program, over the real AT-SPI bus.

The test side (enable, read) runs in the test's process; reading runs this file
as a script in a child process, so a bus that hangs or dies cannot stall the
test, and pyatspi's connection never outlives one reading.
"""

import json
import subprocess
import sys
from pathlib import Path

from desktop import patient, wait_for

# Roles that must never go unnamed: what a screen reader announces by its name.
NAMED_ROLES = {"push button", "push button menu", "toggle button", "check box", "spin button", "table",
               "combo box"}
# Newer AT-SPI (Debian 13) calls a push button "button".
ROLE_NAMES = {"button": "push button"}
WINDOW_ROLES = {"frame", "window", "dialog"}


def enable(env, on=True):
    """Turns on (or off) the session's accessibility bus as the desktop's
    accessibility setting does: the bus starts on demand and toolkits that watch
    org.a11y.Status join it. (The screen reader's own key would also make GNOME
    Shell show its accessibility menu in the bar.)"""
    call = ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
            "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status"]
    subprocess.run([*call, "IsEnabled", "<true>" if on else "<false>"], env=env, check=True, capture_output=True,
                   timeout=patient(20))
    if not on:
        return
    address = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                              "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                             env=env, check=True, capture_output=True, text=True, timeout=patient(20)).stdout
    if "unix:" not in address:
        raise RuntimeError(f"the accessibility bus gave no address: {address!r}")


def read(env, app="Quillmark"):
    """The application's tree: {"windows": [{"role", "name", "states", "objects": [...]}],
    "focused": {...} or None}, or None while the application is not on the bus."""
    # The session bus tells where the accessibility bus is; a display would too,
    # but only where the bus launcher saw that display.
    child_env = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    try:
        out = subprocess.run(["/usr/bin/python3", str(Path(__file__).resolve()), app], env=child_env,
                             capture_output=True, text=True, timeout=patient(60))
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        raise RuntimeError(f"reading the accessibility tree failed:\n{out.stderr}")
    return json.loads(out.stdout)


def shown_window(env, name="Quillmark"):
    """The application's window once it is listed, with the tree written to the
    log: (tree, window). Fails unless the window is one, is showing and names
    every control a screen reader announces by its name."""
    last = []

    def showing():
        # A window is listed a moment before the toolkit tells it is showing.
        tree = read(env)
        window = tree and next((w for w in tree["windows"] if w["name"] == name), None)
        if window:
            last[:] = [window]
        return window and "showing" in window["states"] and (tree, window)
    try:
        tree, window = wait_for(f"a showing window named {name!r} among the application's accessible children",
                                showing, timeout=20, interval=0.3)
    except AssertionError as e:
        if last:
            raise AssertionError(f"{name!r} is not showing: {last[0]['states']}") from e
        raise
    print("\n" + describe(tree), file=sys.stderr)
    if window["role"] not in WINDOW_ROLES:
        raise AssertionError(f"{name!r} is a {window['role']}, not a window")
    if missing := unnamed(window):
        raise AssertionError(f"controls without a name in {name!r}: {missing}")
    return tree, window


def unnamed(window):
    """The objects of a window that a screen reader would announce without a name."""
    return [o for o in window["objects"] if o["role"] in NAMED_ROLES and not o["name"].strip()]


def describe(tree):
    lines = []
    for window in tree["windows"]:
        lines.append(f'{window["role"]} {window["name"]!r}')
        for o in window["objects"]:
            lines.append(f'{"  " * o["depth"]}{o["role"]} {o["name"]!r} [{" ".join(o["states"])}]')
    return "\n".join(lines)


def role_of(obj):
    name = obj.getRoleName()
    return ROLE_NAMES.get(name, name)


def _dump(app_name):
    import pyatspi
    pyatspi.setTimeout(3000, 5000)
    desktop = pyatspi.Registry.getDesktop(0)
    tree = {"windows": [], "focused": None}
    found = False
    for app in desktop:
        if app is None or app.name != app_name:
            continue
        found = True
        for window in app:
            if window is None:
                continue
            entry = {"role": role_of(window), "name": window.name, "objects": []}
            entry["states"] = sorted(pyatspi.stateToString(s) for s in window.getState().getStates())
            stack = [(window[i], 1, True) for i in reversed(range(window.childCount))]
            while stack:
                obj, depth, parent_focused = stack.pop()
                if obj is None:
                    continue
                states = sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())
                node = {"role": role_of(obj), "name": obj.name or "", "states": states, "depth": depth}
                entry["objects"].append(node)
                focused = "focused" in states
                # The deepest focused object is what the screen reader speaks; a cell
                # counts only while its table has the focus (Qt marks the current
                # cell focused either way).
                if focused and (parent_focused or not node["role"].startswith("table ")):
                    tree["focused"] = node
                stack.extend((obj[i], depth + 1, focused) for i in reversed(range(obj.childCount)))
            tree["windows"].append(entry)
    print(json.dumps(tree if found else None))


if __name__ == "__main__":
    _dump(sys.argv[1])
