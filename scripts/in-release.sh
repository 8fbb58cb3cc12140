#!/usr/bin/env bash
# Runs a command from this tree inside a fresh root of another Debian release,
# made with debootstrap from this machine's package archive.
#   scripts/in-release.sh RELEASE [COMMAND...]    (default command: scripts/check.sh --no-style)
# RELEASE is a codename: bookworm (12), trixie (13) or forky (testing). The tree is seen inside as /src; the
# builds of that release go to build-RELEASE/ here (bound over /src/build-ci and
# friends), so they never mix with this machine's own. The root is made in a new
# folder each run and removed at the end; QUILLMARK_ROOT=DIR keeps it there and
# reuses it; QUILLMARK_DEBIAN_ARCHIVE=URI takes another archive; QUILLMARK_ROOT_OFFLINE=1
# runs the command with loopback alone (no packages can be fetched then). Everything runs in private mount and PID namespaces: the mounts and
# any process left behind end with the run.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
release=${1:?usage: scripts/in-release.sh RELEASE [COMMAND...]}
shift
[ $# -gt 0 ] || set -- scripts/check.sh --no-style

fail() { echo "in-release.sh ($release): $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, chroot and mounts)"
case "$release" in
  bookworm | trixie | forky) ;;
  *) fail "not a release these scripts know (bookworm, trixie, forky)" ;;
esac

# The archive this machine installs from, and its security archive if it has one.
archive= security=
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -r "$f" ] || continue
  while read -r uri suite; do
    case "$suite" in
      *-security) [ -n "$security" ] || security=$uri ;;
      *) [ -n "$archive" ] || archive=$uri ;;
    esac
  done < <(sed -E 's/\[[^]]*\] //' "$f" | awk '
    /^URIs:/ { uri = $2 } /^Suites:/ { print uri, $2 } /^deb / { print $2, $3 }' |
    grep -E '^(https?|file):.*debian' || true)
done
archive=${QUILLMARK_DEBIAN_ARCHIVE:-$archive}
[ -n "$archive" ] || fail "no Debian package archive found in /etc/apt/sources.list*"

command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null 2>&1 ||
    { apt-get update -qq >/dev/null 2>&1 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; } ||
    fail "cannot install debootstrap from $archive"
}

keep=${QUILLMARK_ROOT:-}
if [ -n "$keep" ]; then
  root=$keep
else
  mkdir -p /var/tmp/quillmark-roots
  root=$(mktemp -d "/var/tmp/quillmark-roots/$release.XXXXXX")
  trap 'rm -rf --one-file-system "$root"' EXIT
fi
# mktemp makes the folder 0700; as the root's "/" it must let every user in, as a system's does.
mkdir -p "$root" && chmod 755 "$root"

if [ ! -x "$root/usr/bin/apt-get" ]; then
  avail=$(df -Pk "$(dirname "$root")" | awk 'NR == 2 { print $4 }')
  [ "${avail:-0}" -ge $((8 * 1024 * 1024)) ] ||
    fail "needs 8 GiB free under $(dirname "$root"), has $((${avail:-0} / 1024)) MiB"
  echo "in-release.sh: making a $release root in $root from $archive" >&2
  log=$(mktemp)
  # An older debootstrap knows no script for a newer release: testing's is sid's.
  script=
  [ -e "/usr/share/debootstrap/scripts/$release" ] || script=/usr/share/debootstrap/scripts/sid
  if ! debootstrap --variant=minbase "$release" "$root" "$archive" $script >"$log" 2>&1; then
    why=$(grep -E '^(E|W): ' "$log" | tail -1)
    [ -n "$why" ] || why="see $root/debootstrap/debootstrap.log"
    rm -f "$log"
    fail "debootstrap could not make the root: $why"
  fi
  rm -f "$log"
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$archive" "$release" "$release"
    [ -z "$security" ] ||
      printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$release"
  } >"$root/etc/apt/sources.list.d/debian.sources"
  rm -f "$root/etc/apt/sources.list"
  # Testing's Release file may be past its Valid-Until date in an archive that is
  # not refreshed every day; this root alone takes it, and says so.
  [ ! -e /etc/resolv.conf ] || cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  updated=$(chroot "$root" apt-get update 2>&1) || true
  if grep -q 'is expired\|is no longer valid' <<<"$updated"; then
    echo "in-release.sh ($release): the archive's Release file is past its Valid-Until date; accepted for this root only" >&2
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99quillmark-valid-until"
  fi
  # No services start inside the root on their own (package scripts that try are told no).
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
fi
[ ! -e /etc/resolv.conf ] || cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# This release's builds, outside the root so that they outlive it.
out=$src/build-$release
mkdir -p "$out/build-ci" "$out/build-asan" "$out/build-deb" "$root/src"

IFS= read -r -d '' inner <<'INNER' || true
set -e
root=$1 src=$2 out=$3; shift 3
# In a network namespace of its own only loopback is there, and down.
ip link set lo up 2>/dev/null || true
mount --bind "$root" "$root"            # a root that is a mount point, as unshare(1) wants inside
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
# As on the systemd machine around it: logind's seats (GNOME Shell offers a lock screen only then).
[ ! -d /run/systemd/seats ] || mkdir -p "$root/run/systemd/seats"
# A /tmp of this run's own (X displays, sockets, locks), world-writable as X servers want it.
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mkdir -m 1777 "$root/tmp/.X11-unix"
mount --bind "$src" "$root/src"
for b in build-ci build-asan build-deb; do mount --bind "$out/$b" "$root/src/$b"; done
# This shell stays PID 1 of the run and reaps the orphans that programs leave
# (a self-installer's started copy), as init does.
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" \
  QUILLMARK_RELEASE_ROOT=1 /bin/bash -c 'cd /src && exec "$@"' bash "$@"
# A last command would be exec'd in place of this shell.
exit $?
INNER
mkdir -p "$src/build-ci" "$src/build-asan" "$src/build-deb"
# QUILLMARK_ROOT_OFFLINE=1: a network namespace of the run's own, with loopback
# alone, so that its X servers' and buses' abstract sockets cannot meet another
# run's on the same machine (a client would talk to the other run's display).
net=()
[ "${QUILLMARK_ROOT_OFFLINE:-0}" != 1 ] || net=(--net)
unshare --mount --propagation private --pid "${net[@]}" --fork /bin/bash -c "$inner" bash "$root" "$src" "$out" "$@"
