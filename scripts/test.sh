#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all. Exits non-zero on any failure.
# Arguments go to ctest (e.g. -E '^package$' leaves out the package test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build-test"
# ORV_JOBS caps the build and the tests run at once (a shared machine).
jobs=${ORV_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_TESTS=ON -DORV_BENCH=ON
# Qt's code generator keeps a stamp per target that a test file new to a room does
# not touch (its "#include \"tst_x.moc\"" then fails); without the stamps it looks
# again and rewrites only what changed.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" -j"$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Tests run side by side (tests/CMakeLists.txt says which may not, and why); several
# of them mostly wait (the two-copy network tests, valgrind's shares beside each
# other), so at least four run at once even on two cores.
parallel=$(( jobs < 4 ? 4 : (jobs < 8 ? jobs : 8) ))
ctest --test-dir "$build" --output-on-failure -j"$parallel" "$@"
