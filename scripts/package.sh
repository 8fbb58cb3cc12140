#!/usr/bin/env bash
# Builds the Debian package build-deb/quillmark_<version>_amd64.deb, in a build tree
# of its own. Installs what building needs first (Debian 12, 13 or testing, as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package

# Debian's hardening flags, as a package built by dpkg-buildpackage would have them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake --preset default -B build-deb -DQUILLMARK_TESTS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)" --target quillmark package_docs
(cd build-deb && cpack --config CPackConfig.cmake)
ls "$PWD"/build-deb/quillmark_*_amd64.deb
