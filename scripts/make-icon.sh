#!/usr/bin/env bash
# Draws the program's icon, res/orvandel.png: the blue fortress of the board at
# 256 x 256, from the board's own picture code.
#   scripts/make-icon.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target orv_picturesheet -j6
QT_QPA_PLATFORM=offscreen "$build/bin/orv_picturesheet" icon "$root/res/orvandel.png" 256
echo "wrote $root/res/orvandel.png"
