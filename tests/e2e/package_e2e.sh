#!/bin/sh
# Makes the Debian package from the build tree with CPack, then runs package_test.py
# on it on a private session bus.
#
# Usage: package_e2e.sh <cpack> <CPackConfig.cmake> <output folder> <dbus-run-session> <python3>
set -e
cpack=$1 config=$2 out=$3 session=$4 python=$5
rm -rf "$out"
"$cpack" --config "$config" -B "$out" >/dev/null
cd "$(dirname "$0")"
QUILLMARK_DEB="$out/quillmark_*.deb" exec "$session" -- "$python" -m unittest -v package_test
