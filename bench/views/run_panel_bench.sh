#!/usr/bin/env bash
# Runs the panel benchmark on a headless X server of its own and prints the figures.
# Usage: bench/views/run_panel_bench.sh <path to panel_bench> [--cycles N] [--view main|welcome | --floor]
# Without a view or --floor it runs all three: main view, welcome view, bare Qt popup.
set -euo pipefail
bench=${1:?path to panel_bench}
shift
echo "command: $0 $bench $*"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
if ! read -r -t 30 -u "$fd" display; then
  echo "Xvfb did not start" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT

run() {
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_RUNTIME_DIR="$home" NO_AT_BRIDGE=1 \
      TZ=Europe/Berlin LC_ALL=en_US.UTF-8 "$bench" "$@"
}
if [[ " $* " == *" --view "* || " $* " == *" --floor "* ]]; then
  run "$@"
else
  run "$@" --view main
  run "$@" --view welcome
  run "$@" --floor
fi
