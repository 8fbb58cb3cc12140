#!/usr/bin/env bash
# The test command, for a fresh Debian 12 or 13 machine (as root, or with sudo):
# every test on this machine's release, then the same build and tests on the
# other release in a root made by debootstrap (scripts/in-release.sh), so that
# one run covers Debian 12 with Qt 6.4 and Debian 13 with Qt 6.8. The other
# release's root is made while this one builds; the desktops' tests wait for it.
#   QUILLMARK_SKIP_ASAN=1           leave out the sanitizer stage here
#   QUILLMARK_OTHER_RELEASE=none    leave out the other release
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=QUILLMARK_SKIP_ASAN,QUILLMARK_OTHER_RELEASE "$0" "$@"

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$codename" in
  bookworm) other=trixie ;;
  *) other=bookworm ;;
esac
other=${QUILLMARK_OTHER_RELEASE:-$other}
started=$SECONDS

if [ "$other" = none ]; then
  exec scripts/check.sh
fi

mkdir -p /var/tmp/quillmark-roots
root=$(mktemp -d "/var/tmp/quillmark-roots/$other.XXXXXX")
prepared=$(mktemp)
prep=
cleanup() {
  [ -z "$prep" ] || kill "$prep" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf --one-file-system "$root" "$prepared"
}
trap cleanup EXIT

QUILLMARK_ROOT=$root scripts/in-release.sh "$other" scripts/install-deps.sh test >"$prepared" 2>&1 &
prep=$!

scripts/check.sh --stages "packages build style unit"
printf '\n== waiting for the %s root (%s)\n' "$other" "$(date -u +%H:%M:%S)"
if ! wait "$prep"; then
  prep=
  tail -20 "$prepared" >&2
  echo "test.sh: the $other root could not be made or its packages installed (the last lines above say why)" >&2
  exit 1
fi
prep=
echo "== the $other root is ready"
scripts/check.sh --stages "e2e asan"

# The format and lint check belong to one clang release, and the sanitizer stage
# has run once already: the other release builds and runs every test.
QUILLMARK_ROOT=$root scripts/in-release.sh "$other" scripts/check.sh --no-style --no-asan
printf '\n== all stages passed in %d s\n' $((SECONDS - started))
