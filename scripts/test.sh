#!/usr/bin/env bash
# The test command, for a fresh Debian 12 or 13 machine (as root, or with sudo):
# every test on this machine's release, then the same build and tests on the
# other release in a root made by debootstrap (scripts/in-release.sh), so that
# one run covers Debian 12 with Qt 6.4 and Debian 13 with Qt 6.8.
#   QUILLMARK_SKIP_ASAN=1           leave out the sanitizer stage here
#   QUILLMARK_OTHER_RELEASE=none    leave out the other release
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/check.sh

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$codename" in
  bookworm) other=trixie ;;
  *) other=bookworm ;;
esac
other=${QUILLMARK_OTHER_RELEASE:-$other}
[ "$other" != none ] || exit 0
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# The format and lint check belong to one clang release, and the sanitizer stage
# has run once already: the other release builds and runs every test.
$SUDO scripts/in-release.sh "$other" scripts/check.sh --no-style --no-asan
