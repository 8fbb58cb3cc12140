#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and starts it in this desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target quillmark
exec build/bin/quillmark "$@"
