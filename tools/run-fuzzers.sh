#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for
# the given number of seconds (default 30). Fails on the first crash or broken
# property; the input that caused it is left as build-fuzz/crash-<target>-*.
# Usage: tools/run-fuzzers.sh [seconds]
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
targets=(parse_number key_decoder line_editor renderer)
# The software extended type against the x87, where there is one.
[ "$(uname -m)" = x86_64 ] && targets+=(extended_differential)

# The libraries get the coverage instrumentation; the targets add the driver.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANDELITE_FUZZ=ON -DQUORVANDELITE_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "${targets[@]/#/fuzz_}"

for target in "${targets[@]}"; do
  # New inputs go to the build directory; the checked-in seeds stay as they are.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "== fuzz_$target for ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$work" "$root/fuzz/corpus/$target"
done
echo "== all fuzz targets ran ${seconds}s without a crash"
