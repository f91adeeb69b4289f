#!/usr/bin/env bash
# Runs the rules tests (not the long search comparison) under valgrind's memcheck,
# from a build without the sanitizers, which valgrind cannot run beside.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-valgrind"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=OFF -DORV_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tst_game >/dev/null
QT_QPA_PLATFORM=offscreen valgrind --tool=memcheck --error-exitcode=1 --leak-check=no --track-origins=yes \
  --quiet "$build/bin/tst_game" -silent
echo "valgrind: the rules tests ran under memcheck without an error"
