"""Pictures of the open panel as people with larger text see it: Qt's widget
font at 11 pt, set the way a user of the desktop sets it, and the whole program
at twice its size. Each desktop's tests mix in PanelPictures; the pictures are
kept in artifacts/ as <name>-panel-11pt.png and <name>-panel-scale-2.png."""

import os
from contextlib import contextmanager
from pathlib import Path

from desktop import APP, patient, wait_for
from screen import Image

POINTS = 11
PROBE = os.environ.get("QUILLMARK_FONT_PROBE", "")


def run_to_end(host, binary, what):
    """Runs binary in the host's session until it ends: (status, stdout, stderr)."""
    proc = host.start_app(binary)
    wait_for(f"{what} to end", lambda: proc.poll() is not None, timeout=30)
    out, err = proc.communicate(timeout=patient(5))
    if proc in host.procs:
        host.procs.remove(proc)
    return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")


@contextmanager
def more_env(host, env):
    """The host's environment with env added, for what starts meanwhile."""
    saved = dict(host.env)
    host.env.update(env)
    try:
        yield
    finally:
        host.env.clear()
        host.env.update(saved)


def qt_points(host):
    """The point size of the font Qt gives widgets in the host's session."""
    status, out, err = run_to_end(host, PROBE, "the font probe")
    if status != 0:
        raise RuntimeError(f"the font probe failed ({status}): {err.strip()}")
    return float(out.split()[0])


def on_screen(box, shot):
    """The part of box = (x, y, width, height) on the screen of the picture shot."""
    x, y, w, h = box
    left, top = max(0, x), max(0, y)
    return left, top, max(0, min(shot.width, x + w) - left), max(0, min(shot.height, y + h) - top)


def config_home(host):
    return Path(host.env.get("XDG_CONFIG_HOME") or host.home / ".config")


def owned(host):
    # A session that runs as another user (sway's) must be able to read what was written.
    if hasattr(host, "_own_dirs"):
        host._own_dirs()


class Qt6ct:
    """Desktops whose Qt theme takes no font from the desktop (GNOME, Xfce, MATE,
    Cinnamon, Budgie, wlroots): their users set Qt's font with qt6ct."""
    env = {"QT_QPA_PLATFORMTHEME": "qt6ct"}

    @staticmethod
    def apply(host):
        path = config_home(host) / "qt6ct/qt6ct.conf"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("[Appearance]\nstyle=Fusion\ncustom_palette=false\nstandard_dialogs=default\n\n"
                        f'[Fonts]\ngeneral="DejaVu Sans,{POINTS},-1,5,50,0,0,0,0,0"\n'
                        f'fixed="DejaVu Sans Mono,{POINTS},-1,5,50,0,0,0,0,0"\n')
        owned(host)

    @staticmethod
    def undo(host):
        (config_home(host) / "qt6ct/qt6ct.conf").unlink(missing_ok=True)


class KdeGlobals:
    """Plasma: the general font in kdeglobals, as System Settings writes it."""
    env = {}

    @staticmethod
    def _tool():
        return "kwriteconfig6" if Path("/usr/bin/kwriteconfig6").exists() else "kwriteconfig5"

    @classmethod
    def apply(cls, host):
        host.run(cls._tool(), "--file", "kdeglobals", "--group", "General", "--key", "font",
                 f"Noto Sans,{POINTS},-1,5,50,0,0,0,0,0", check=True)

    @classmethod
    def undo(cls, host):
        host.run(cls._tool(), "--file", "kdeglobals", "--group", "General", "--key", "font", "--delete")


class LxqtConf:
    """LXQt: the font in lxqt.conf, as its appearance settings write it."""
    env = {}

    @staticmethod
    def apply(host):
        path = config_home(host) / "lxqt/lxqt.conf"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(f'[Qt]\nfont="Sans,{POINTS},-1,5,50,0,0,0,0,0"\n')

    @staticmethod
    def undo(host):
        (config_home(host) / "lxqt/lxqt.conf").unlink(missing_ok=True)


class PanelPictures:
    """Tests that keep pictures of the open panel. The test class has a name
    (the pictures' prefix) and, where a HostTest's do not serve, gives
    picture_host() (the rig), start_for_picture() (the program started with a
    start date, its item shown) and panel_box() (the open panel as
    (x, y, width, height), or None)."""

    font_setting = Qt6ct

    # As a HostTest has them.
    def picture_host(self):
        return self.host

    def start_for_picture(self):
        self.start_app(days_ago=12)

    def panel_box(self):
        panels = self.panels()
        return panels[0] if panels else None

    def test_the_open_panel_at_11_pt(self):
        host = self.picture_host()
        env = {}
        if qt_points(host) != POINTS:
            setting = self.font_setting
            setting.apply(host)
            self.addCleanup(setting.undo, host)
            env = setting.env
            with more_env(host, env):
                points = qt_points(host)
            self.assertEqual(points, POINTS, f"{setting.__name__} did not give Qt's widgets {POINTS} pt")
        self.keep_panel_picture("11pt", env)

    def test_the_open_panel_at_scale_2(self):
        self.keep_panel_picture("scale-2", {"QT_SCALE_FACTOR": "2"})

    def keep_panel_picture(self, label, env):
        host = self.picture_host()
        name = f"{self.name}-panel-{label}"
        with more_env(host, env):
            self.start_for_picture()
            before = Image.load(host.screenshot(f"{name}-before"))
            # A second launch opens the running program's panel.
            status, out, err = run_to_end(host, APP, "the second launch")
        self.assertEqual((status, out + err), (0, ""), "the second launch")
        wait_for("the panel to open", self.panel_box, timeout=20, interval=0.2)
        last = []

        def painted():
            # Drawn once its place shows something new, the same in two pictures in a
            # row: a compositor shows a window a moment after it maps, and may move it.
            box = self.panel_box()
            shot = Image.load(host.screenshot(f"{name}-screen"))
            part = box and on_screen(box, shot)
            seen = part and (box, shot.crop(part).pixels)
            steady = seen and last and last[-1] == seen
            last.append(seen)
            return steady and seen[1] != before.crop(part).pixels and (shot, box)
        shot, box = wait_for("the panel to be drawn", painted, timeout=30, interval=0.3)
        self.assertEqual(on_screen(box, shot), box, f"the panel at {box} is not whole on the screen")
        x, y, w, h = box
        margin = 12
        shot.crop(on_screen((x - margin, y - margin, w + 2 * margin, h + 2 * margin), shot)).save(
            Path(host.artifacts) / f"{name}.png")
