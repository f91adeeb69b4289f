#!/usr/bin/env bash
# Runs the rules tests (not the long search comparison) under valgrind's memcheck,
# from a build without the sanitizers, which valgrind cannot run beside.
#   scripts/valgrind-game.sh          build, then run every rules test
#   scripts/valgrind-game.sh build    only build (the test command's fixture)
#   scripts/valgrind-game.sh i/n      only run the i-th of n shares of the tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-valgrind"
what=${1:-all}
if [ "$what" = build ] || [ "$what" = all ]; then
  # -O1: memcheck's own advice for a program it checks, and several times faster
  # than an unoptimised build under it.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DORV_SANITIZE=OFF -DORV_TESTS=ON >/dev/null
  # Qt's code generator keeps a stamp per target that a test file new to a room does
  # not touch (its "#include \"tst_x.moc\"" then fails); without the stamps it looks
  # again and rewrites only what changed.
  find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$build" -j"$(nproc)" --target tst_game >/dev/null
  [ "$what" = build ] && { echo "valgrind: the rules tests are built"; exit 0; }
fi
shard=()
[ "$what" != all ] && shard=(env "ORV_SHARD=$what")
QT_QPA_PLATFORM=offscreen "${shard[@]}" valgrind --tool=memcheck --error-exitcode=1 --leak-check=no --track-origins=yes \
  --suppressions="$root/scripts/valgrind.supp" \
  --quiet "$build/bin/tst_game" -silent
echo "valgrind: the rules tests${shard:+ (share $what)} ran under memcheck without an error"
