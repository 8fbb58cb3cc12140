#!/usr/bin/env bash
# The test command, for a fresh Debian 12, 13 or testing machine (as root, or with
# sudo): every test on this machine's release, then the same build and tests on
# each other release in a root made by debootstrap (scripts/in-release.sh), so
# that one run covers Debian 12 with Qt 6.4, Debian 13 with Qt 6.8 and testing
# ("forky") with Qt 6.11. The other releases' roots are made while this one
# builds; the desktops' tests wait for them.
#   QUILLMARK_SKIP_ASAN=1                 leave out the sanitizer stage here
#   QUILLMARK_OTHER_RELEASES="trixie"     only these other releases ("none": no other)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] ||
  exec sudo --preserve-env=QUILLMARK_SKIP_ASAN,QUILLMARK_OTHER_RELEASES "$0" "$@"

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
others=
for release in bookworm trixie forky; do
  [ "$release" = "$codename" ] || others+=" $release"
done
others=${QUILLMARK_OTHER_RELEASES:-$others}
[ "$others" != none ] || others=
started=$SECONDS

mkdir -p /var/tmp/quillmark-roots
declare -A root prepared prep
cleanup() {
  for release in "${!prep[@]}"; do kill "${prep[$release]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for release in "${!root[@]}"; do rm -rf --one-file-system "${root[$release]}" "${prepared[$release]}"; done
}
trap cleanup EXIT

for release in $others; do
  root[$release]=$(mktemp -d "/var/tmp/quillmark-roots/$release.XXXXXX")
  prepared[$release]=$(mktemp)
  QUILLMARK_ROOT=${root[$release]} scripts/in-release.sh "$release" scripts/install-deps.sh test \
    >"${prepared[$release]}" 2>&1 &
  prep[$release]=$!
done

scripts/check.sh --stages "packages build style unit"
for release in $others; do
  printf '\n== waiting for the %s root (%s)\n' "$release" "$(date -u +%H:%M:%S)"
  if ! wait "${prep[$release]}"; then
    unset "prep[$release]"
    tail -20 "${prepared[$release]}" >&2
    echo "test.sh: the $release root could not be made or its packages installed (the last lines above say why)" >&2
    exit 1
  fi
  unset "prep[$release]"
  echo "== the $release root is ready"
done
scripts/check.sh --stages "e2e asan"

# The format and lint check belong to one clang release, and the sanitizer stage
# has run once already: each other release builds and runs every test.
# Each in a network namespace of its own: nothing it starts can meet another
# run's X servers or buses on this machine.
for release in $others; do
  QUILLMARK_ROOT_OFFLINE=1 QUILLMARK_ROOT=${root[$release]} \
    scripts/in-release.sh "$release" scripts/check.sh --no-style --no-asan
done
printf '\n== all stages passed in %d s\n' $((SECONDS - started))
