#!/usr/bin/env bash
# The soak test of the real program: random keystrokes on a pseudo-terminal,
# steered through every screen, with resizes, restarts and ends.
#
#   tools/soak.sh short [options]   20,000 keys on the plain build (as in ctest)
#   tools/soak.sh long [options]    100,000 keys on the plain build, then
#                                   100,000 under AddressSanitizer and UBSan
#
# Further options go to the driver: --seed N (repeat a run), --keys N,
# --seconds S, --long-lived-share F, --rss-limit-kib N, --deadline-ms N.
# BUILD and ASAN_BUILD name the build directories (build, build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
ASAN_BUILD=${ASAN_BUILD:-build-asan}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
mode=${1:-short}
[ $# -gt 0 ] && shift

build() {  # directory, extra cmake flags...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQUORVANDELITE_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target quorvandelite quorvandelite_soak >/dev/null
}

plain() {  # keys, seconds, driver options...
  local keys=$1 seconds=$2
  shift 2
  build "$BUILD"
  echo "== soak, plain build: $keys keys"
  "$BUILD/tests/soak/quorvandelite_soak" --keys "$keys" --seconds "$seconds" "$@"
}

sanitized() {  # keys, seconds, driver options...
  local keys=$1 seconds=$2
  shift 2
  build "$ASAN_BUILD" -DQUORVANDELITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  echo "== soak, AddressSanitizer and UBSan build: $keys keys"
  # The sanitizers' own allocator grows on its own: the size is reported, not
  # limited; the program is slower, so the deadline is longer.
  "$ASAN_BUILD/tests/soak/quorvandelite_soak" --keys "$keys" --seconds "$seconds" \
    --rss-limit-kib 0 --deadline-ms 20000 "$@"
}

case "$mode" in
  short) plain 20000 60 "$@" ;;
  long)
    plain 100000 1200 "$@"
    sanitized 100000 2400 "$@"
    ;;
  *)
    echo "usage: $0 short|long [driver options]" >&2
    exit 2
    ;;
esac
