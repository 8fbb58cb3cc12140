#!/usr/bin/env bash
# Installs the Debian packages Quillmark needs to build, run and test, on Debian 12
# (bookworm), 13 (trixie) or testing (forky); names that differ are chosen by release.
# Usage: scripts/install-deps.sh [run|package|test]   (default: test, which is a superset)
set -euo pipefail
mode=${1:-test}

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$codename" in
  bookworm | trixie | forky) ;;
  *) echo "install-deps.sh: Debian 12 (bookworm), 13 (trixie) or testing (forky) expected, this is '${codename:-unknown}'" >&2
     exit 1 ;;
esac

# Qt's private headers: the xcb integration's startup id function.
build_pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
            qt6-svg-dev qt6-l10n-tools libicu-dev libgl-dev libxcb1-dev libglib2.0-dev)
run_pkgs=(libqt6widgets6 libqt6dbus6 libqt6network6 libqt6svg6 qt6-qpa-plugins ca-certificates xdg-utils fonts-dejavu-core qt6-wayland qt6-translations-l10n)
# Making the Debian package: CPack's DEB generator with dpkg-shlibdeps.
package_pkgs=(dpkg-dev file)
# gjs runs the shell's org.gnome.ScreenSaver service, as on every GNOME desktop.
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev dbus dbus-bin xvfb xdotool x11-utils
           imagemagick xfce4-panel xfce4-notifyd faketime python3 openssl libglib2.0-bin procps
           iproute2 util-linux
           python3-gi gir1.2-glib-2.0
           gnome-shell gnome-shell-extension-appindicator xwayland gjs
           plasma-workspace plasma-desktop kwin-x11
           sway waybar grim wtype libwayland-bin libwayland-dev
           desktop-file-utils appstream lintian
           xdg-desktop-portal xdg-desktop-portal-gtk dconf-service
           at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
# Where Qt takes no font from the desktop, its users set it with qt6ct: the
# pictures of the panel at a larger font do.
test_pkgs+=(qt6ct)
# MATE's panel (its notification area draws labels), marco with the schemas it
# needs, and Cinnamon, whose tray shows StatusNotifierItems through xapp-sn-watcher.
test_pkgs+=(mate-panel marco mate-settings-daemon-common cinnamon xapp-sn-watcher)
style_pkgs=(clang-format clang-tidy)

if [ "$codename" = bookworm ]; then
  # Xfce 4.18's own systray shows no labels; this plugin does.
  test_pkgs+=(xfce4-sntray-plugin)
else
  # Xfce 4.20's systray plugin hosts StatusNotifierItems itself.
  # Plasma 6 on Wayland, and the protocol of its fake input device for clicks;
  # labwc, with the tools its rig uses to find windows and size the output;
  # LXQt's panel on openbox.
  test_pkgs+=(kwin-wayland plasma-wayland-protocols labwc wlrctl wlr-randr lxqt-panel openbox)
fi
# Budgie 10.10's Wayland session, on labwc (Debian 13's Budgie 10.9 is X11).
[ "$codename" != forky ] || test_pkgs+=(budgie-desktop)

pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
[ "$mode" = package ] && pkgs+=("${package_pkgs[@]}")
[ "$mode" = test ] && pkgs+=("${package_pkgs[@]}" "${test_pkgs[@]}" "${style_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
