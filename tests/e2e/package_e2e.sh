#!/bin/sh
# Makes the Debian package from the build tree with CPack, then runs package_test.py
# on it on a private session bus, holding a lock on the dpkg database: another run of
# this test (another checkout's) installs and purges the same package.
#
# Usage: package_e2e.sh <cpack> <CPackConfig.cmake> <output folder> <dbus-run-session> <python3>
set -e
cpack=$1 config=$2 out=$3 session=$4 python=$5
rm -rf "$out"
"$cpack" --config "$config" -B "$out" >/dev/null
cd "$(dirname "$0")"
QUILLMARK_DEB="$out/quillmark_*.deb" exec flock /var/lib/dpkg \
  "$session" -- "$python" -m e2erun package_test
