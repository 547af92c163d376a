#!/usr/bin/env bash
# The batch command against the loanjs package, against the yardstick
# (bench/batch-yardstick.cpp: the least work that writes the same records)
# and, for the totals, against a vectorised numpy program
# (bench/numpy-batch.py) and our own build with the software extended type,
# on the same loans: `batch --schedule` CSV rows per second and `batch` (the
# totals, every month still computed) loans per second. Each repetition runs
# them one after the other, each pinned to one core with its output to
# /dev/null, so that all meet the same load of a shared machine; the ratios
# are taken within a repetition, and their minimum and median are reported,
# with the target on the median. Then the
# instructions a row and a month (bench/batch-instructions.sh), then the
# time and the peak resident size of both commands for 10,000, 100,000 and
# 1,000,000 loans. A missed target prints MISS and does not fail the
# script; a failed build, a failed run, or a yardstick whose records differ
# from ours by one byte does.
# Usage: bench/batch-bench.sh [--quick]   (--quick: no 1,000,000-loan run)
#   BUILD  build directory (default build-bench); SKIP_BUILD=1 uses it as it is
#   CORE   the core to pin to (default the last one)
#   LOANS  the loans of the comparison (default 100000)
#   REPEAT repetitions of the comparison (default 5)
#   INSTRUCTIONS=off  no callgrind figures
#   SOFT_BUILD  the software type's build directory (default build-bench-soft)
#   PYTHON  the Python with numpy (default Debian's /usr/bin/python3)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
soft_build="${SOFT_BUILD:-$root/build-bench-soft}"
python="${PYTHON:-/usr/bin/python3}"
core="${CORE:-$(($(nproc) - 1))}"
compared="${LOANS:-100000}"
repeat="${REPEAT:-5}"
sizes=(10000 100000 1000000)
[ "${1:-}" = "--quick" ] && sizes=(10000 100000)

"$root/tools/ensure-packages.sh" bench
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target quorvandelite >/dev/null
fi
program="$build/app/quorvandelite"
soft_program="$soft_build/app/quorvandelite"
# The software type's build of the same source (built once even with SKIP_BUILD).
if [ "${SKIP_BUILD:-0}" != 1 ] || [ ! -x "$soft_program" ]; then
  cmake -S "$root" -B "$soft_build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF \
    -DQUORVANDELITE_SOFT_EXTENDED=ON >/dev/null
  cmake --build "$soft_build" -j "$(nproc)" --target quorvandelite >/dev/null
fi
"$python" -c 'import numpy' 2>/dev/null || { echo "batch-bench: needs numpy for $python (Debian: python3-numpy)" >&2; exit 1; }
for tool in node npm taskset g++ /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "batch-bench: needs $tool (Debian: apt-get install npm)" >&2; exit 1; }
done
# The yardstick alone, from its one file, as optimised as the program.
yardstick="$build/batch-yardstick"
g++ -std=c++20 -O2 -Wall -Wextra -ffp-contract=off -o "$yardstick" "$root/bench/batch-yardstick.cpp"

# The loans: 360 months each, whole amounts from 1,000 to 998,999 dollars and
# rates from 0.50 to 20.00 percent, the same every run.
data="$build/batch-bench"
mkdir -p "$data"
loans_file() { echo "$data/loans-$1.csv"; }
for n in "${sizes[@]}" "$compared"; do
  file="$(loans_file "$n")"
  [ -s "$file" ] || "$root/bench/bench-loans.sh" "$n" >"$file"
done

loanjs="$build/loanjs"
if [ ! -d "$loanjs/node_modules/loanjs" ]; then
  npm install --prefix "$loanjs" --no-audit --no-fund --silent loanjs@1.1.2 >/dev/null
fi

# Runs a command pinned to the core with its output to /dev/null; sets
# elapsed (seconds, to the microsecond) and peak (KiB).
measure() {
  local report start
  report="$(mktemp)"
  start="$EPOCHREALTIME"
  /usr/bin/time -f '%M' -o "$report" taskset -c "$core" "$@" >/dev/null 2>"$report.err" || {
    cat "$report.err" >&2
    rm -f "$report" "$report.err"
    exit 1
  }
  elapsed="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }')"
  read -r peak <"$report"
  rm -f "$report" "$report.err"
}

rate() { awk -v count="$1" -v seconds="$2" 'BEGIN { printf "%.0f", count / seconds }'; }
ratio() { awk -v ours="$1" -v theirs="$2" 'BEGIN { printf "%.3f", ours / theirs }'; }
verdict() { awk -v ratio="$1" -v target="$2" 'BEGIN { print (ratio >= target ? "OK" : "MISS") }'; }
millions() { awk -v x="$1" 'BEGIN { printf "%.2f M", x / 1e6 }'; }
# The smallest and the largest of numbers, and their median.
smallest() { printf '%s\n' "$@" | sort -g | head -n 1; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }
median() {
  printf '%s\n' "$@" | sort -g | awk '{ x[NR] = $1 } END {
      printf "%.3f", NR % 2 ? x[(NR + 1) / 2] : (x[NR / 2] + x[NR / 2 + 1]) / 2 }'
}

file="$(loans_file "$compared")"

# The yardstick is only a yardstick while it writes our very bytes.
if ! cmp -s <("$program" batch --schedule "$file") <("$yardstick" "$file"); then
  echo "batch-bench: the yardstick's rows differ from batch --schedule on $file" >&2
  exit 1
fi
if ! cmp -s <("$program" batch "$file") <("$yardstick" --totals "$file"); then
  echo "batch-bench: the yardstick's totals differ from batch on $file" >&2
  exit 1
fi

# The rows: ours from the CSV (less its header), loanjs's as it reports them.
rows="$(("$("$program" batch --schedule "$file" | wc -l) - 1"))"
their_rows="$(node "$root/bench/loanjs-batch.js" "$loanjs" "$file" schedule 2>&1 >/dev/null)"

if ! cmp -s <("$program" batch "$file") <("$soft_program" batch "$file"); then
  echo "batch-bench: the software type's totals differ from the x87's on $file" >&2
  exit 1
fi

echo "Batch against loanjs 1.1.2 (node $(node --version)), the yardstick and numpy $("$python" -c 'import numpy; print(numpy.__version__)'),"
echo "$compared loans of 360 months, core $core, $repeat repetitions (each program once in each);"
echo "output identical to the yardstick's, and to the software type's"

schedule_ours=() schedule_theirs=() schedule_yard=() schedule_vs_theirs=() schedule_vs_yard=()
totals_ours=() totals_theirs=() totals_yard=() totals_vs_theirs=() totals_vs_yard=()
totals_numpy=() totals_soft=() totals_vs_numpy=() totals_soft_vs_hard=()
for _ in $(seq "$repeat"); do
  measure "$program" batch --schedule "$file"
  ours="$(rate "$rows" "$elapsed")"
  measure node "$root/bench/loanjs-batch.js" "$loanjs" "$file" schedule
  theirs="$(rate "$their_rows" "$elapsed")"
  measure "$yardstick" "$file"
  yard="$(rate "$rows" "$elapsed")"
  schedule_ours+=("$ours") schedule_theirs+=("$theirs") schedule_yard+=("$yard")
  schedule_vs_theirs+=("$(ratio "$ours" "$theirs")") schedule_vs_yard+=("$(ratio "$ours" "$yard")")

  measure "$program" batch "$file"
  ours="$(rate "$compared" "$elapsed")"
  measure node "$root/bench/loanjs-batch.js" "$loanjs" "$file" totals
  theirs="$(rate "$compared" "$elapsed")"
  measure "$yardstick" --totals "$file"
  yard="$(rate "$compared" "$elapsed")"
  measure "$python" "$root/bench/numpy-batch.py" "$file"
  numpy="$(rate "$compared" "$elapsed")"
  measure "$soft_program" batch "$file"
  soft="$(rate "$compared" "$elapsed")"
  totals_ours+=("$ours") totals_theirs+=("$theirs") totals_yard+=("$yard")
  totals_vs_theirs+=("$(ratio "$ours" "$theirs")") totals_vs_yard+=("$(ratio "$ours" "$yard")")
  totals_numpy+=("$numpy") totals_soft+=("$soft")
  totals_vs_numpy+=("$(ratio "$ours" "$numpy")") totals_soft_vs_hard+=("$(ratio "$soft" "$ours")")
done

# "min / median" of ratios, and the verdict on the median.
ratios() {
  local target="$1"
  shift
  local m
  m="$(median "$@")"
  if [ "$target" = - ]; then
    printf '%.2f / %.2f' "$(smallest "$@")" "$m"
  else
    printf '%.2f / %.2f (target %s: %s)' "$(smallest "$@")" "$m" "$target" "$(verdict "$m" "$target")"
  fi
}
printf '  batch --schedule, CSV rows/s (fastest run): ours %s, loanjs %s (%s rows), yardstick %s (%s rows)\n' \
  "$(millions "$(largest "${schedule_ours[@]}")")" "$(millions "$(largest "${schedule_theirs[@]}")")" \
  "$their_rows" "$(millions "$(largest "${schedule_yard[@]}")")" "$rows"
printf '    ours / loanjs, min / median: %s\n' "$(ratios 25 "${schedule_vs_theirs[@]}")"
printf '    ours / yardstick, min / median: %s\n' "$(ratios 0.8 "${schedule_vs_yard[@]}")"
printf '  batch (totals), loans/s (fastest run): ours %s, loanjs %s, yardstick %s, numpy %s, ours with the software type %s\n' \
  "$(largest "${totals_ours[@]}")" "$(largest "${totals_theirs[@]}")" "$(largest "${totals_yard[@]}")" \
  "$(largest "${totals_numpy[@]}")" "$(largest "${totals_soft[@]}")"
printf '    ours / loanjs, min / median: %s\n' "$(ratios 10 "${totals_vs_theirs[@]}")"
printf '    ours / yardstick, min / median: %s\n' "$(ratios 1.0 "${totals_vs_yard[@]}")"
printf '    ours / numpy, min / median: %s\n' "$(ratios 2 "${totals_vs_numpy[@]}")"
# The software type may take at most 1.3 times the x87's time.
printf '    software type / x87, min / median: %s\n' "$(ratios 0.77 "${totals_soft_vs_hard[@]}")"

if [ "${INSTRUCTIONS:-on}" != off ]; then
  echo
  BUILD="$build" SKIP_BUILD=1 "$root/bench/batch-instructions.sh"
fi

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
