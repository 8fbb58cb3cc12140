#!/bin/bash
# The real bundle started from a mounted volume: it ends the running old copy, moves
# that to the trash, puts itself in the install location, starts the installed copy
# and ends. Runs in a private mount namespace over a throwaway overlay of /, so the
# volume and the install location exist only there. Needs root and overlayfs;
# exits 77 (skipped) where those are missing.
#
# Usage: bundle_from_volume.sh <Quillmark.app> <install location> [volume folder]
# A leading ~ in the install location is the (throwaway) home folder.
set -uo pipefail
bundle=$(realpath "$1")
install=$2
script=$(realpath "$0")

fail() { echo "FAIL: $*"; exit 1; }
# Polls a command for up to 20 seconds.
eventually() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }

case "${QM_STAGE:-outside}" in
outside)
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root"; exit 77; }
  layers=$(mktemp -d /dev/shm/quillmark-volume-XXXXXX)
  trap 'rm -rf "$layers"' EXIT
  QM_STAGE=namespace QM_LAYERS=$layers unshare -m --propagation private "$script" "$@"
  exit $?
  ;;
namespace)
  mkdir -p "$QM_LAYERS"/upper "$QM_LAYERS"/work "$QM_LAYERS"/root
  mount -t overlay overlay -o "lowerdir=/,upperdir=$QM_LAYERS/upper,workdir=$QM_LAYERS/work" \
    "$QM_LAYERS"/root 2>/dev/null || { echo "SKIP: no overlayfs here"; exit 77; }
  for d in proc sys dev; do mount --rbind /$d "$QM_LAYERS/root/$d" || exit 77; done
  # An overlay shows the root's own files only: the mounts that hold this script and
  # the bundle (a source tree bound into a build root) come along by hand.
  for path in "$script" "$bundle"; do
    point=$(findmnt -n -o TARGET --target "$path")
    [ "$point" = / ] || mount --rbind "$point" "$QM_LAYERS/root$point" || exit 1
  done
  exec chroot "$QM_LAYERS"/root env QM_STAGE=inside dbus-run-session -- "$script" "$@"
  ;;
esac

# Inside: a fresh root of our own and a private session bus.
export HOME=$(mktemp -d) NO_AT_BRIDGE=1 QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$HOME/config XDG_DATA_HOME=$HOME/share
install=${install/#\~/$HOME}
volume=${3:-/Volumes/Quillmark}
identifier=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["CFBundleIdentifier"])' \
  "$bundle/Info.json")
instances() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -o "\"$identifier\.instance[0-9]*\"" | tr -d '"'
}
quit() {
  dbus-send --session --type=method_call --dest="$1" /app/quillmark/Instance app.quillmark.Instance.Quit
}
started=()
cleanup() {
  for name in $(instances); do quit "$name"; done
  sleep 0.5
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT

[ -e "$volume" ] || [ -e "$install" ] && fail "the overlay already has $volume or $install"
mkdir -p "$volume" "$(dirname "$install")"
cp -a "$bundle" "$volume/Quillmark.app"
cp -a "$bundle" "$install"
echo old > "$install/old-marker"

"$install/bin/quillmark" &
old=$!
started+=("$old")
eventually sh -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.ListNames | grep -q '$identifier.instance$old'" || fail "the old copy did not register"

timeout 30 "$volume/Quillmark.app/bin/quillmark"
status=$?
[ $status -eq 0 ] || fail "the installer exited with $status instead of ending by itself"

eventually sh -c "! kill -0 $old 2>/dev/null" || fail "the old copy was not ended"
wait "$old"
status=$?
[ $status -eq 0 ] || fail "the old copy ended with $status"

new=
findNew() {
  for name in $(instances); do
    pid=${name##*instance}
    [ "$(readlink "/proc/$pid/exe")" = "$install/bin/quillmark" ] && new=$name && started+=("$pid") && return 0
  done
  return 1
}
eventually findNew || fail "the installed copy was not started"

trashed=$XDG_DATA_HOME/Trash/files/$(basename "$install")
info=$XDG_DATA_HOME/Trash/info/$(basename "$install").trashinfo
[ -f "$trashed/old-marker" ] || fail "the old copy is not in the trash"
grep -qx '\[Trash Info\]' "$info" || fail "no trash info header"
path=$(sed -n 's/^Path=//p' "$info")
[ "$(python3 -c 'import sys,urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$path")" = "$install" ] ||
  fail "trash info Path is '$path'"
grep -Eq '^DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$' "$info" ||
  fail "trash info DeletionDate is malformed"
[ ! -e "$install/old-marker" ] || fail "the install location still holds the old copy"
diff -r "$bundle" "$install" >/dev/null || fail "the installed copy differs from the bundle"

# In the menu: an entry that starts the installed copy, and its icon.
entry=$XDG_DATA_HOME/applications/$identifier.desktop
desktop-file-validate "$entry" || fail "the menu entry does not validate"
grep -qx "Exec=\"$install/bin/quillmark\"" "$entry" || fail "the menu entry starts: $(grep ^Exec= "$entry")"
grep -qx "Icon=$identifier" "$entry" || fail "the menu entry names another icon"
cmp -s "$install/share/icons/hicolor/scalable/apps/quillmark.svg" \
  "$XDG_DATA_HOME/icons/hicolor/scalable/apps/$identifier.svg" || fail "the menu icon is missing"

quit "$new"
eventually sh -c "! kill -0 ${new##*instance} 2>/dev/null" || fail "the installed copy did not end when asked"
echo "PASS"
