#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and starts it in this desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

# With no desktop session to show in, only the options that print and exit can
# work: say so before installing and building anything. A display that is named
# but does not answer is the program's to report; a platform set in
# QT_QPA_PLATFORM is Qt's.
needs_display=true
for argument in "$@"; do
  case $argument in
    --print | --print=* | --help | -h | --version | -v) needs_display=false ;;
  esac
done
if $needs_display && [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quillmark needs a desktop session (X11 or Wayland): DISPLAY and WAYLAND_DISPLAY are unset" >&2
  exit 1
fi

scripts/install-deps.sh run
# The program alone: the tests and their tools are the test command's business.
cmake --preset default -DQUILLMARK_TESTS=OFF >/dev/null
cmake --build --preset default -j"$(nproc)" --target quillmark
exec build/bin/quillmark "$@"
