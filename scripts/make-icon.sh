#!/usr/bin/env bash
# Draws the program's icon into res/icons: the blue fortress of the board at every
# size of the icon theme (16 to 256 pixels, each laid out in whole pixels of its
# own size) and as a scalable SVG.
#   scripts/make-icon.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target orv_picturesheet -j6
rm -rf "$root/res/icons/hicolor"
QT_QPA_PLATFORM=offscreen "$build/bin/orv_picturesheet" icons "$root/res/icons"
echo "wrote $root/res/icons/hicolor"
