#!/usr/bin/env bash
# One picture of every desktop's open panel at 11 pt and at scale 2, as the
# end-to-end tests keep them (<name>-panel-11pt.png, <name>-panel-scale-2.png):
#   scripts/panel-sheet.sh OUT.png LABEL=ARTIFACTS_DIR...
# e.g. scripts/panel-sheet.sh sheet.png 12=build-ci/artifacts 13=build-trixie/build-ci/artifacts
# One row per release and size, each picture named by its desktop.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OUT.png LABEL=ARTIFACTS_DIR..." >&2; exit 2; }
out=$1
shift
rows=()
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for arg in "$@"; do
  label=${arg%%=*}
  dir=${arg#*=}
  for size in 11pt scale-2; do
    shots=("$dir"/*-panel-"$size".png)
    [ -e "${shots[0]}" ] || continue
    args=()
    for shot in "${shots[@]}"; do
      name=$(basename "$shot" "-panel-$size.png")
      # Scale-2 pictures at half size, so that one row compares with the other.
      [ "$size" = scale-2 ] && scale=(-resize 50%) || scale=()
      convert "$shot" "${scale[@]}" "$work/$label-$size-$name.png"
      args+=(-label "$name" "$work/$label-$size-$name.png")
    done
    row="$work/row-${#rows[@]}.png"
    montage -font DejaVu-Sans -pointsize 13 "${args[@]}" -tile "${#shots[@]}x1" -geometry +6+6 \
      -background '#9a9a9a' -title "$label, $size" "$row"
    rows+=("$row")
  done
done
[ ${#rows[@]} -gt 0 ] || { echo "$0: no panel pictures in the folders given" >&2; exit 1; }
convert "${rows[@]}" -background '#9a9a9a' -gravity west -append "$out"
echo "$out: ${#rows[@]} rows"
