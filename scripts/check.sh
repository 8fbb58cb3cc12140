#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and runs its tests on this system:
# the unit and end-to-end tests in a release build with warnings as errors, then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
#   --no-style  skip the format and lint check (it belongs to one compiler release)
#   --no-asan   skip the sanitizer build (also QUILLMARK_SKIP_ASAN=1)
set -euo pipefail
cd "$(dirname "$0")/.."

style=1 asan=1
[ "${QUILLMARK_SKIP_ASAN:-0}" != 1 ] || asan=0
for arg; do
  case "$arg" in
    --no-style) style=0 ;;
    --no-asan) asan=0 ;;
    *) echo "check.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

release=$(. /etc/os-release && echo "$PRETTY_NAME")
stage() { printf '\n== %s: %s (%s)\n' "$release" "$1" "$(date -u +%H:%M:%S)"; }

stage "packages"
scripts/install-deps.sh test
stage "ci build"
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"
if [ $style = 1 ]; then
  stage "style"
  scripts/style.sh build-ci
fi
stage "unit tests"
ctest --preset ci -j2 -LE e2e
stage "end-to-end tests"
# Whole desktops on two cores: a desktop test that fails runs once more, and
# ctest names it in the output either way.
ctest --preset ci -j2 -L e2e --repeat until-pass:2

if [ $asan = 1 ]; then
  stage "sanitizer build and unit tests"
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$(nproc)"
  # Qt and fontconfig keep caches for the life of the process; leaks are not the point here.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j2 -LE e2e
fi
stage "done"
