#!/usr/bin/env bash
# Times the program as a whole process, from its start to its first painted main window (it
# ends itself there: LUMORA_QUIT_AFTER_FIRST_PAINT=1), on a private home with no library and on
# one with a 5,000-dye synthetic library. The two run in turns (A B A B ...) after one warm-up
# each, so both see the same machine; printed are each side's median and the median of the
# pairwise differences, in milliseconds.
#
#   scripts/bench-startup.sh [build folder, default build-rel] [pairs, default 15]
#
# Off screen unless QT_QPA_PLATFORM says otherwise (under xvfb-run, QT_QPA_PLATFORM=xcb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
pairs=${2:-15}
program=$build/src/app/lumora
dyelib=$build/tools/dyelib/dyelib
for tool in "$program" "$dyelib"; do
  [ -x "$tool" ] || { echo "missing $tool: build the targets lumora and dyelib in $build" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in empty full; do
  mkdir -p "$work/$side/Documents/Lumora" "$work/$side/.config" "$work/$side/.local/share" \
    "$work/$side/.cache" "$work/$side/runtime"
  chmod 700 "$work/$side/runtime"
done
"$dyelib" --synthetic 5000 "$work/full/Documents/Lumora/LumoraDB.stream" >/dev/null

# Milliseconds from start to end of one run on the given side's home.
run() {
  local home=$work/$1 start end
  start=$(date +%s%N)
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime \
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} LUMORA_QUIT_AFTER_FIRST_PAINT=1 \
    timeout 60 "$program" >/dev/null 2>&1 || { echo "run on the $1 home failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

run empty >/dev/null
run full >/dev/null
: >"$work/times"
for ((i = 0; i < pairs; ++i)); do
  a=$(run empty)
  b=$(run full)
  echo "$a $b $((b - a))" >>"$work/times"
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "pairs: $pairs"
echo "empty library, median ms:       $(awk '{print $1}' "$work/times" | median)"
echo "5,000 dyes, median ms:          $(awk '{print $2}' "$work/times" | median)"
echo "difference per pair, median ms: $(awk '{print $3}' "$work/times" | median)"
echo "differences, sorted: $(awk '{print $3}' "$work/times" | sort -n | tr '\n' ' ')"
