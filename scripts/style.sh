#!/usr/bin/env bash
# The style checks: clang-format over every C++ file, clang-tidy (.clang-tidy) over the
# program's sources. Needs a configured build folder for its compile commands
# (default: build-ci, the ci preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"

mapfile -t sources < <(git ls-files 'src/*.cpp')
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 ||
    { grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u; exit 1; }
echo "style: clang-format and clang-tidy clean (${#files[@]} files formatted, ${#sources[@]} sources checked)"
