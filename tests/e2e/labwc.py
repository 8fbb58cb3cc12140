"""labwc + Waybar, headless, as a tray host for end-to-end runs: the stacking
wlroots compositor of LXQt's and Budgie's Wayland sessions, with Waybar's tray.

Everything else is as in sway.Sway (the unprivileged session user, the buses,
Waybar's configuration, grim's screenshots, the virtual pointer). labwc has no
IPC of its own: the program's windows are found through the foreign-toplevel
protocol (wlrctl), their place on the screen in screenshots.
"""

import subprocess
from pathlib import Path

from desktop import patient, wait_for
from sway import HEIGHT, WIDTH, Sway

# Server-side title bars, as labwc draws by default; new windows in the middle.
LABWC_RC = """<?xml version="1.0"?>
<labwc_config>
  <placement><policy>center</policy></placement>
</labwc_config>
"""

APP_ID = "app.quillmark.Quillmark"


class Labwc(Sway):
    session_name = "labwc"

    def _write_config(self):
        self._own_dirs(".config/labwc")
        (self.home / ".config/labwc/rc.xml").write_text(LABWC_RC)

    def _start_compositor(self):
        self.log = self.open_log(f"{self.session_name}.log")
        self.compositor = self._spawn(["labwc", "--config-dir", str(self.home / ".config/labwc")],
                                      stdout=self.log, stderr=subprocess.STDOUT)
        runtime = Path(self.env["XDG_RUNTIME_DIR"])

        def ready():
            if self.compositor.poll() is not None:
                raise RuntimeError(f"labwc exited with {self.compositor.returncode}")
            displays = sorted(p for p in runtime.glob("wayland-*") if not p.name.endswith(".lock"))
            return displays and displays[0].name

        self.env["WAYLAND_DISPLAY"] = wait_for("labwc's Wayland display", ready, timeout=20)
        # The headless output comes at wlroots' default size: the rig's screen size.
        wait_for("the output at the screen size", lambda: self.run(
            "wlr-randr", "--output", "HEADLESS-1", "--custom-mode", f"{WIDTH}x{HEIGHT}") is not None and
            f"{WIDTH}x{HEIGHT}" in (self.run("wlr-randr") or ""), timeout=10)
        self._start_bar()

    def _start_bar(self):
        self.waybar = self._spawn(["waybar"], stdout=self.log, stderr=subprocess.STDOUT)

    def has_window(self):
        """Whether the program shows a window (the panel)."""
        return subprocess.run(self._as_user(["wlrctl", "toplevel", "find", f"app_id:{APP_ID}"]), env=self.env,
                              capture_output=True, timeout=patient(10)).returncode == 0


class Budgie(Labwc):
    """Budgie 10.10's Wayland session on labwc: budgie-daemon (its
    StatusNotifierWatcher) and budgie-panel, whose bottom panel shows the items."""

    session_name = "budgie"
    current_desktop = "Budgie:GNOME"
    # The right half of the 35 px bottom panel: the tray, left of the clock and
    # the power button (the launcher on the left changes with the pointer).
    bar_box = (WIDTH // 2, HEIGHT - 35, WIDTH // 2, 35)

    def _start_bar(self):
        # No picture in the background (it is then black): pictures of the screen
        # change where windows do.
        self.run("gsettings", "set", "org.gnome.desktop.background", "picture-options", "none", check=True)
        self.daemon = self._spawn(["budgie-daemon"], stdout=self.log, stderr=subprocess.STDOUT)
        self.panel = self._spawn(["budgie-panel"], stdout=self.log, stderr=subprocess.STDOUT)
