#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments are passed on
# to the game (a saved game to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
exec "$root/build/bin/orvandel" "$@"
