#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and runs every test: the unit and
# end-to-end tests in a release build with warnings as errors, then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"
scripts/style.sh build-ci
ctest --preset ci -j2 -LE e2e
# Whole desktops on two cores: a desktop test that fails runs once more, and
# ctest names it in the output either way.
ctest --preset ci -j2 -L e2e --repeat until-pass:2

if [ "${QUILLMARK_SKIP_ASAN:-0}" != 1 ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$(nproc)"
  # Qt and fontconfig keep caches for the life of the process; leaks are not the point here.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j2 -LE e2e
fi
