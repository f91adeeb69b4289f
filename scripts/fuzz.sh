#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its
# committed corpus (fuzz/corpus/<target>/), after replaying every kept finding
# (fuzz/regressions/<target>/). New inputs go to a scratch folder, not the corpus.
#   scripts/fuzz.sh [seconds per target] [target]   (default 15 s, every target; a
#                                                    long run: 3600)
#   scripts/fuzz.sh build                           only build (the test command's
#                                                    fixture)
# With a target named, it runs that one from the existing build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
fuzz_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON -DORV_TESTS=OFF >/dev/null
  local targets=()
  for src in "$root"/fuzz/fuzz_*.cpp; do targets+=(--target "$(basename "$src" .cpp)"); done
  cmake --build "$build" -j"$(nproc)" "${targets[@]}" >/dev/null
}
if [ "${1:-}" = build ]; then
  fuzz_build
  echo "fuzz: the targets are built"
  exit 0
fi
secs=${1:-15}
only=${2:-}
[ -n "$only" ] || fuzz_build
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
status=0
bins=("$build"/bin/fuzz_*)
[ -n "$only" ] && bins=("$build/bin/fuzz_$only")
for bin in "${bins[@]}"; do
  [ -x "$bin" ] || { echo "fuzz: no target $bin"; exit 1; }
  name=$(basename "$bin")
  target=${name#fuzz_}
  corpus="$root/fuzz/corpus/$target"
  regress="$root/fuzz/regressions/$target"
  scratch=$(mktemp -d)
  if [ -d "$regress" ] && [ -n "$(ls -A "$regress")" ]; then
    "$bin" -detect_leaks=0 -max_len=70000 -runs=0 "$regress"/* >/dev/null 2>"$scratch/regress.log" || {
      echo "fuzz $target: a kept finding fails again"; tail -n 40 "$scratch/regress.log"; status=1; }
  fi
  "$bin" -detect_leaks=0 -max_len=70000 -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$scratch/" \
    "$scratch" "$corpus" >"$scratch/run.log" 2>&1 || status=1
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/run.log" | grep -o '[0-9]*$' || echo 0)
  if ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* >/dev/null 2>&1; then
    echo "fuzz $target: FINDING after $execs runs; input kept in $scratch"
    tail -n 40 "$scratch/run.log"
    status=1
  else
    echo "fuzz $target: $execs runs in ${secs}s, nothing found"
    rm -rf "$scratch"
  fi
done
exit $status
