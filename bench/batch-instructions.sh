#!/usr/bin/env bash
# Callgrind's count of the instructions that `batch` spends on a schedule row
# (CSV and JSONL) and on a month of the totals (CSV and JSONL), and the
# yardstick's (bench/batch-yardstick.cpp) for the CSV forms: 1,000 of the
# batch bench's loans (360 months each), less a run on an empty input, over
# the months the schedule has. Unlike a time on a shared machine the count
# is the same from run to run. A missed target prints MISS and does not
# fail the script; only a failed build or a failed run does.
# Usage: bench/batch-instructions.sh
#   BUILD  build directory (default build-bench); SKIP_BUILD=1 uses it as it is
#   LOANS  the loans (default 1000)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
loans="${LOANS:-1000}"

"$root/tools/ensure-packages.sh" bench
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quorvandelite >/dev/null
fi
program="$build/app/quorvandelite"
yardstick="$build/batch-yardstick"
if [ ! -x "$yardstick" ] || [ "$root/bench/batch-yardstick.cpp" -nt "$yardstick" ]; then
  g++ -std=c++20 -O2 -Wall -Wextra -ffp-contract=off -o "$yardstick" "$root/bench/batch-yardstick.cpp"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/bench/bench-loans.sh" "$loans" >"$work/loans.csv"
: >"$work/empty.csv"
months="$(("$("$program" batch --schedule "$work/loans.csv" | wc -l) - 1"))"

# The instructions of one run (its output to /dev/null).
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  awk '/Collected :/ { print $NF }' "$work/err"
}

# Prints the instructions a month of one command: with the loans, less
# without, and its target (- for none).
report() {
  local what="$1" target="$2"
  shift 2
  local full empty per
  full="$(instructions "$@" "$work/loans.csv")"
  empty="$(instructions "$@" "$work/empty.csv")"
  per="$(awk -v f="$full" -v e="$empty" -v m="$months" 'BEGIN { printf "%.1f", (f - e) / m }')"
  if [ "$target" = - ]; then
    printf '  %-44s %8s\n' "$what" "$per"
  else
    printf '  %-44s %8s   target %s: %s\n' "$what" "$per" "$target" \
      "$(awk -v p="$per" -v t="$target" 'BEGIN { print (p <= t ? "OK" : "MISS") }')"
  fi
}

echo "Instructions (callgrind), $loans loans of 360 months ($months months), less an empty input:"
report "batch --schedule, CSV: a row" 500 "$program" batch --schedule
report "batch --schedule --format jsonl: a row" - "$program" batch --schedule --format jsonl
report "batch, CSV: a month" 110 "$program" batch
report "batch --format jsonl: a month" - "$program" batch --format jsonl
report "the yardstick, schedule CSV: a row" - "$yardstick"
report "the yardstick, totals CSV: a month" - "$yardstick" --totals
