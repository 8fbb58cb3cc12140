#!/usr/bin/env bash
# A Debian root that cannot be made (no archive to fetch from, no room, a release
# the scripts do not know) stops the release stage with a non-zero status and one
# line that names the reason.
set -uo pipefail
script=$1
if [ "$(id -u)" -ne 0 ] || [ -n "${QUILLMARK_RELEASE_ROOT:-}" ] || ! command -v debootstrap >/dev/null; then
  echo "SKIP: needs root and debootstrap, outside a release root"
  exit 77
fi
work=$(mktemp -d)
trap 'umount "$work/small" 2>/dev/null; rm -rf "$work"' EXIT
status=0

expect() { # name, pattern, then the command's environment and arguments
  local name=$1 pattern=$2; shift 2
  local out rc
  out=$(env "$@" 2>&1 >/dev/null); rc=$?
  local last
  last=$(printf '%s\n' "$out" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "FAIL: $name: exited 0"; status=1
  elif ! printf '%s\n' "$last" | grep -Eq "$pattern"; then
    echo "FAIL: $name: last line '$last' does not match '$pattern'"; status=1
  else
    echo "ok: $name: $last"
  fi
}

# Port 9 on loopback: nothing answers.
expect "no archive" '^in-release\.sh \(trixie\): debootstrap could not make the root: .*127\.0\.0\.1:9' \
  QUILLMARK_ROOT="$work/root" QUILLMARK_DEBIAN_ARCHIVE=http://127.0.0.1:9/debian "$script" trixie true
# Testing too, whose script this machine's debootstrap may not have.
expect "no archive for testing" '^in-release\.sh \(forky\): debootstrap could not make the root: .*127\.0\.0\.1:9' \
  QUILLMARK_ROOT="$work/root-forky" QUILLMARK_DEBIAN_ARCHIVE=http://127.0.0.1:9/debian "$script" forky true
expect "unknown release" '^in-release\.sh \(potato\): not a release these scripts know' \
  QUILLMARK_ROOT="$work/root-potato" "$script" potato true
mkdir -p "$work/small"
if mount -t tmpfs -o size=64m tmpfs "$work/small" 2>/dev/null; then
  expect "no room" '^in-release\.sh \(trixie\): needs 8 GiB free under .*, has [0-9]+ MiB$' \
    QUILLMARK_ROOT="$work/small/root" "$script" trixie true
fi
exit $status
