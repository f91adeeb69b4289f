#!/usr/bin/env bash
# Builds the game's core without the processor's vectors (ORV_PLAIN: the plain path
# of the computer's search, which a processor without SSE2 takes) with the sanitizers,
# and runs the rules and search tests on it.
#   scripts/plain-game.sh          build, then run the rules and the search tests
#   scripts/plain-game.sh build    only build (the test command's fixture)
#   scripts/plain-game.sh game     only run the rules tests
#   scripts/plain-game.sh i/n      only run the i-th of n shares of the search tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-plain"
what=${1:-all}
if [ "$what" = build ] || [ "$what" = all ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_PLAIN=ON -DORV_TESTS=ON >/dev/null
  # Qt's code generator keeps a stamp per target that a test file new to a room does
  # not touch (its "#include \"tst_x.moc\"" then fails); without the stamps it looks
  # again and rewrites only what changed.
  find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake --build "$build" -j"${ORV_JOBS:-$(nproc)}" --target tst_game tst_search >/dev/null
  [ "$what" = build ] && { echo "plain: the rules and search tests are built without the processor's vectors"; exit 0; }
fi
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The test's own time rules, not Qt Test's five minutes a function.
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-1800000}
if [ "$what" = game ] || [ "$what" = all ]; then
  "$build/bin/tst_game" -silent
  echo "plain: the rules tests passed without the processor's vectors"
fi
if [ "$what" != game ] && [ "$what" != build ]; then
  # The stronger levels read fields of up to 48 x 48 land by land, without the
  # processor's vectors in either build: their games and the hint beside the answer
  # run in the sanitized build alone.
  export ORV_LEAVE_OUT="TestStrongerLevels::strongBeatsTheOneMovePlayer SearchThreads::hintBesideTheAnswer"
  shard=()
  [ "$what" != all ] && shard=(env "ORV_SHARD=$what")
  "${shard[@]}" "$build/bin/tst_search" -silent
  echo "plain: the search tests${shard:+ (share $what)} passed without the processor's vectors"
fi
