#!/usr/bin/env bash
# How often `quillmark --print --follow` wakes while nothing changes: every
# thread's context switches over a quiet stretch, printed per minute, beside the
# tray program's own pace (its one-minute refresh timer).
#   bench/app/follow_wakeups.sh [QUILLMARK_BINARY] [SECONDS]
set -euo pipefail
binary=${1:-build-ci/bin/quillmark}
seconds=${2:-60}
home=$(mktemp -d)
trap 'kill "$pid" "$reader" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/quillmark"
printf '{"startDate": {"date": %s}}\n' "$(date -d '12 days ago 12:00' +%s)" > "$home/quillmark/preferences.json"

switches() { # the sum over every thread of the process
  local total=0 n
  for status in /proc/"$1"/task/*/status; do
    n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$status" 2>/dev/null || echo 0)
    total=$((total + n))
  done
  echo "$total"
}

fifo="$home/out"
mkfifo "$fifo"
cat "$fifo" > /dev/null &
reader=$!
XDG_CONFIG_HOME="$home" "$binary" --print --follow > "$fifo" 2>/dev/null &
pid=$!
# Past start-up: buses, watchers and the first line.
sleep 3
threads=$(ls /proc/"$pid"/task | wc -l)
before=$(switches "$pid")
sleep "$seconds"
after=$(switches "$pid")
woke=$((after - before))
echo "command: $binary --print --follow, $threads threads, nothing changing for $seconds s"
awk -v w="$woke" -v s="$seconds" 'BEGIN { printf "wakeups: %d in %d s, %.2f a minute (the tray program: its refresh timer, 1 a minute, and more)\n", w, s, w * 60 / s }'
