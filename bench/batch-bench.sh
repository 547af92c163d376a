#!/usr/bin/env bash
# The batch command against the loanjs package on the same loans, each pinned
# to one core: `batch --schedule` rows per second and `batch` (the totals,
# every month still computed) loans per second, with the ratio to loanjs and
# its target; then the time and the peak resident size of both commands for
# 10,000, 100,000 and 1,000,000 loans. A missed target prints MISS and does
# not fail the script; only a failed build or a failed run does.
# Usage: bench/batch-bench.sh [--quick]   (--quick: no 1,000,000-loan run)
#   BUILD  build directory (default build-bench); SKIP_BUILD=1 uses it as it is
#   CORE   the core to pin to (default the last one)
#   LOANS  the loans of the comparison with loanjs (default 100000)
#   REPEAT runs of each comparison, the fastest counts (default 3): other
#          work on the machine only ever slows a run down
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
core="${CORE:-$(($(nproc) - 1))}"
compared="${LOANS:-100000}"
repeat="${REPEAT:-3}"
sizes=(10000 100000 1000000)
[ "${1:-}" = "--quick" ] && sizes=(10000 100000)

"$root/tools/ensure-packages.sh" bench
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quorvandelite >/dev/null
fi
program="$build/app/quorvandelite"
for tool in node npm taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "batch-bench: needs $tool (Debian: apt-get install npm)" >&2; exit 1; }
done

# The loans: 360 months each, whole amounts from 1,000 to 998,999 dollars and
# rates from 0.50 to 20.00 percent, the same every run.
data="$build/batch-bench"
mkdir -p "$data"
loans_file() { echo "$data/loans-$1.csv"; }
for n in "${sizes[@]}" "$compared"; do
  file="$(loans_file "$n")"
  [ -s "$file" ] || awk -v n="$n" 'BEGIN {
      print "amount,rate,months"
      for (i = 0; i < n; i++) printf "%d,%.2f,360\n", 1000 + (i * 7919) % 998000, (50 + (i * 104729) % 1951) / 100
    }' >"$file"
done

loanjs="$build/loanjs"
if [ ! -d "$loanjs/node_modules/loanjs" ]; then
  npm install --prefix "$loanjs" --no-audit --no-fund --silent loanjs@1.1.2 >/dev/null
fi

# Runs a command pinned to the core with its output to /dev/null; sets
# elapsed (seconds) and peak (KiB).
measure() {
  local report
  report="$(mktemp)"
  /usr/bin/time -f '%e %M' -o "$report" taskset -c "$core" "$@" >/dev/null 2>"$report.err" || {
    cat "$report.err" >&2
    rm -f "$report" "$report.err"
    exit 1
  }
  read -r elapsed peak <"$report"
  rm -f "$report" "$report.err"
}

# measure, `repeat` times: the shortest elapsed time and the largest peak.
measure_best() {
  local best="" most=0
  for _ in $(seq "$repeat"); do
    measure "$@"
    if [ -z "$best" ] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$elapsed"; fi
    [ "$peak" -gt "$most" ] && most="$peak"
  done
  elapsed="$best"
  peak="$most"
}

rate() { awk -v count="$1" -v seconds="$2" 'BEGIN { printf "%.0f", count / seconds }'; }
ratio() { awk -v ours="$1" -v theirs="$2" 'BEGIN { printf "%.2f", ours / theirs }'; }
verdict() { awk -v ratio="$1" -v target="$2" 'BEGIN { print (ratio >= target ? "OK" : "MISS") }'; }
millions() { awk -v x="$1" 'BEGIN { printf "%.2f M", x / 1e6 }'; }

file="$(loans_file "$compared")"
echo "Batch against loanjs 1.1.2 (node $(node --version)), $compared loans of 360 months, core $core, best of $repeat"

# The rows: ours from the CSV (less its header), loanjs's as it reports them.
rows="$(("$(taskset -c "$core" "$program" batch --schedule "$file" | wc -l) - 1"))"
their_rows="$(node "$root/bench/loanjs-batch.js" "$loanjs" "$file" schedule 2>&1 >/dev/null)"

measure_best "$program" batch --schedule "$file"
ours_rows_per_s="$(rate "$rows" "$elapsed")"
ours_schedule_s="$elapsed"
measure_best node "$root/bench/loanjs-batch.js" "$loanjs" "$file" schedule
their_rows_per_s="$(rate "$their_rows" "$elapsed")"
r="$(ratio "$ours_rows_per_s" "$their_rows_per_s")"
printf '  batch --schedule, CSV rows/s: ours %s (%s rows, %s s), loanjs %s (%s rows, %s s): %sx, target 10x: %s\n' \
  "$(millions "$ours_rows_per_s")" "$rows" "$ours_schedule_s" "$(millions "$their_rows_per_s")" \
  "$their_rows" "$elapsed" "$r" "$(verdict "$r" 10)"

measure_best "$program" batch "$file"
ours_loans_per_s="$(rate "$compared" "$elapsed")"
ours_totals_s="$elapsed"
measure_best node "$root/bench/loanjs-batch.js" "$loanjs" "$file" totals
their_loans_per_s="$(rate "$compared" "$elapsed")"
r="$(ratio "$ours_loans_per_s" "$their_loans_per_s")"
printf '  batch (totals), loans/s: ours %s (%s s), loanjs %s (%s s): %sx, target 5x: %s\n' \
  "$ours_loans_per_s" "$ours_totals_s" "$their_loans_per_s" "$elapsed" "$r" "$(verdict "$r" 5)"

echo
echo "Growth: time and peak resident size (target: linear time, under 16 MiB at every size)"
printf '  %-10s %-34s %-34s\n' loans "batch --schedule" "batch (totals)"
for n in "${sizes[@]}"; do
  file="$(loans_file "$n")"
  measure "$program" batch --schedule "$file"
  schedule="$(printf '%7.2f s %6.2f us/loan %5d KiB %s' "$elapsed" \
    "$(awk -v s="$elapsed" -v n="$n" 'BEGIN { print s / n * 1e6 }')" "$peak" \
    "$([ "$peak" -lt 16384 ] && echo OK || echo MISS)")"
  measure "$program" batch "$file"
  totals="$(printf '%7.2f s %6.2f us/loan %5d KiB %s' "$elapsed" \
    "$(awk -v s="$elapsed" -v n="$n" 'BEGIN { print s / n * 1e6 }')" "$peak" \
    "$([ "$peak" -lt 16384 ] && echo OK || echo MISS)")"
  printf '  %-10s %-34s %-34s\n' "$n" "$schedule" "$totals"
done
