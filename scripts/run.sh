#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and starts it in this desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# The program alone: the tests and their tools are the test command's business.
cmake --preset default -DQUILLMARK_TESTS=OFF >/dev/null
cmake --build --preset default -j"$(nproc)" --target quillmark
exec build/bin/quillmark "$@"
