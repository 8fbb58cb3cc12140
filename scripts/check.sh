#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and runs its tests on this system:
# the unit and end-to-end tests in a release build with warnings as errors, then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
#   --stages "LIST"  run only these, in this order (default: every stage)
#                    packages build style unit e2e asan
#   --no-style       leave out the format and lint check (it belongs to one clang release)
#   --no-asan        leave out the sanitizer build (also QUILLMARK_SKIP_ASAN=1)
set -Eeuo pipefail
cd "$(dirname "$0")/.."

stages="packages build style unit e2e asan"
skip=" "
[ "${QUILLMARK_SKIP_ASAN:-0}" != 1 ] || skip+="asan "
while [ $# -gt 0 ]; do
  case "$1" in
    --stages) stages=$2; shift ;;
    --no-style) skip+="style " ;;
    --no-asan) skip+="asan " ;;
    *) echo "check.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

release=$(. /etc/os-release && echo "$PRETTY_NAME")
stage= started=$SECONDS
log=$(mktemp) began=$(mktemp)
trap 'rm -f "$log" "$began"' EXIT
# A stage that fails says so at once, with the tests that failed and where their
# pictures and logs are.
failed() {
  printf '\n== %s: %s FAILED after %d s\n' "$release" "$stage" $((SECONDS - started)) >&2
  for build in build-ci build-asan; do
    list=$build/Testing/Temporary/LastTestsFailed.log
    [ "$list" -nt "$began" ] || continue
    echo "== failed tests ($build): $(cut -d: -f2 "$list" | tr '\n' ' ')" >&2
    grep -h '^  /.*artifacts/' "$log" | sort -u | sed 's/^ */== artifact: /' >&2 || true
  done
}
trap failed ERR
ctest_logged() { ctest "$@" 2>&1 | tee "$log"; }

for stage in $stages; do
  case "$skip" in *" $stage "*) continue ;; esac
  printf '\n== %s: %s (%s)\n' "$release" "$stage" "$(date -u +%H:%M:%S)"
  started=$SECONDS
  : >"$log"
  touch "$began"
  case "$stage" in
    packages) scripts/install-deps.sh test ;;
    build)
      cmake --preset ci >/dev/null
      cmake --build --preset ci -j"$(nproc)" ;;
    style) scripts/style.sh build-ci ;;
    unit) ctest_logged --preset ci -j2 -LE e2e ;;
    e2e)
      # Whole desktops on two cores: a desktop test that fails runs once more, and
      # ctest names it in the output either way.
      ctest_logged --preset ci -j2 -L e2e --repeat until-pass:2
      # Passing at the retry is still a fault to find: name it.
      retried=$({ grep -E '\*\*\*(Failed|Timeout|Exception)' "$log" || true; } |
                sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/' | sort -u | tr '\n' ' ')
      [ -z "$retried" ] || echo "== $release: passed only at the retry: $retried" ;;
    asan)
      cmake --preset asan >/dev/null
      cmake --build --preset asan -j"$(nproc)"
      # Qt and fontconfig keep caches for the life of the process; leaks are not the point here.
      ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest_logged --preset asan -j2 -LE e2e ;;
    *) echo "check.sh: unknown stage $stage" >&2; exit 2 ;;
  esac
  printf '== %s: %s took %d s\n' "$release" "$stage" $((SECONDS - started))
done
