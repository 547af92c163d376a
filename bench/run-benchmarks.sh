#!/usr/bin/env bash
# Builds the program and its benchmarks in Release and prints every figure:
# the real program on a pseudo-terminal (wake-ups and CPU at every wait, with
# less on the same terminal for comparison; the bytes of each screen against
# the cells it changed; key echo; start-up; how soon an end signal ends it),
# then the library benchmarks, then the batch command against loanjs
# (bench/batch-bench.sh; BATCH_BENCH=quick or off). A missed target is
# printed as MISS and does not fail the script; only a failed build or a
# failed run does.
# Usage: bench/run-benchmarks.sh        (build directory: $BUILD, default build-bench)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/tools/ensure-packages.sh" bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_BENCH=ON \
  -DQUORVANDELITE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quorvandelite quorvandelite_pty_bench quorvandelite_bench

echo
"$build/bench/quorvandelite_pty_bench"
echo
echo "Library benchmarks (headless terminal, number texts):"
"$build/bench/quorvandelite_bench" --benchmark_min_time=0.2

if [ "${BATCH_BENCH:-full}" != off ]; then
  echo
  BUILD="$build" SKIP_BUILD=1 "$root/bench/batch-bench.sh" $([ "${BATCH_BENCH:-full}" = quick ] && echo --quick)
fi
