#!/usr/bin/env bash
# Takes docs/screenshot-main.png: the main window with a game in progress, played by
# keys on a fresh first start (the default 50 x 28 field on a 1280 x 800 screen).
#   scripts/screenshot-main.sh [OUT.png]
# ORV_BIN names the program (default build/bin/orvandel).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../docs/screenshot-main.png}
bin=${ORV_BIN:-$here/../build/bin/orvandel}

# A folder of its own, so that no default game of an earlier run is read.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$bin" "$dir/orvandel"

moves=()
# The border of the rectangle c1..c2 x r1..r2, clockwise from the top left.
ring() {
  local c1=$1 r1=$2 c2=$3 r2=$4 c r
  for ((c = c1; c <= c2; c++)); do ring_cells+=("$c $r1"); done
  for ((r = r1 + 1; r <= r2; r++)); do ring_cells+=("$c2 $r"); done
  for ((c = c2 - 1; c >= c1; c--)); do ring_cells+=("$c $r2"); done
  for ((r = r2 - 1; r > r1; r--)); do ring_cells+=("$c1 $r"); done
}
ring_cells=(); ring 9 6 16 12; blue_ring=("${ring_cells[@]}")
ring_cells=(); ring 32 14 38 21; red_ring=("${ring_cells[@]}")

# Blue drops a land where red will build, red one where blue will build; then both
# build their rings, which capture the lands inside as they close.
moves+=("35 17" "12 9")
for ((i = 0; i < ${#blue_ring[@]} || i < ${#red_ring[@]}; i++)); do
  moves+=("${blue_ring[i]:-20 3}" "${red_ring[i]:-44 25}")
done
# Some more lands: a tail of each realm, two blocks that meet in the middle, a
# long wall each, and lone forts.
moves+=("17 9" "31 18" "18 9" "30 18" "19 9" "29 18" "19 10" "29 17")
block() {
  local c r
  for ((r = $2; r <= $4; r++)); do for ((c = $1; c <= $3; c++)); do ring_cells+=("$c $r"); done; done
}
ring_cells=(); block 20 14 23 18; block 10 20 21 20; blue_more=("${ring_cells[@]}")
ring_cells=(); block 26 8 29 12; block 28 6 40 6; red_more=("${ring_cells[@]}")
for ((i = 0; i < ${#blue_more[@]} || i < ${#red_more[@]}; i++)); do
  moves+=("${blue_more[i]:-2 2}" "${red_more[i]:-47 1}")
done
moves+=("5 24" "42 3" "6 25" "43 4" "24 2" "27 25" "45 12" "3 14" "14 16" "36 24")

keys=""
cc=0; cr=0
for m in "${moves[@]}"; do
  read -r c r <<<"$m"
  while [ "$cc" -lt "$c" ]; do keys+=" Right"; cc=$((cc + 1)); done
  while [ "$cc" -gt "$c" ]; do keys+=" Left"; cc=$((cc - 1)); done
  while [ "$cr" -lt "$r" ]; do keys+=" Down"; cr=$((cr + 1)); done
  while [ "$cr" -gt "$r" ]; do keys+=" Up"; cr=$((cr - 1)); done
  keys+=" space"
done

ORV_BIN="$dir/orvandel" ORV_KEYS="$keys" "$here/screenshot.sh" "$out" 3
echo "wrote $out"
