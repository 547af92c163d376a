#!/usr/bin/env bash
# The ways of sharing `batch` among the cores of one machine, against a
# single run, for the batch bench's loans, the output written to a file:
# `batch` (the totals) and `batch --schedule` (1.37 GB for 100,000 loans).
# Each way runs on 1, 4 and 8 cores (taskset: the last cores of the machine;
# parallel, xargs and cat share them with the shards), and its speed-up is
# the time of a single run just before it over its own; the minimum and the
# median over the repetitions are printed.
# Every way's output is compared with the single run's, byte for byte,
# before the repetitions; a difference fails the script.
#   pipe:     parallel --pipe -N 10000 --keep-order ... < loans.csv > out
#             (parallel reads the lines and copies every record through itself)
#   parallel: split -l into a piece per core, parallel runs a shard on each,
#             writing its own file, then cat joins them in order
#   xargs:    the same pieces, xargs -P runs the shards, cat joins them
#   pieces:   the same, the pieces' files left as the output (no cat)
# Usage: bench/batch-sharding.sh
#   BUILD   build directory (default build-bench); SKIP_BUILD=1 uses it as it is
#   LOANS   the loans (default 100000)
#   REPEAT  repetitions (default 5)
#   CORES   the core counts (default "1 4 8")
#   FORMS   "totals", "schedule" or both (the default)
#   WORK    the folder of the files (default BUILD/batch-sharding, removed after)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
loans="${LOANS:-100000}"
repeat="${REPEAT:-5}"
read -r -a core_counts <<<"${CORES:-1 4 8}"
read -r -a forms <<<"${FORMS:-totals schedule}"
machine_cores="$(nproc)"

"$root/tools/ensure-packages.sh" bench
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANDELITE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$machine_cores" --target quorvandelite >/dev/null
fi
program="$build/app/quorvandelite"

work="${WORK:-$build/batch-sharding}"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
file="$work/loans.csv"
"$root/bench/bench-loans.sh" "$loans" >"$file"
lines="$(wc -l <"$file")"

# The last `1` cores of the machine, as taskset takes them.
cores_list() { echo "$((machine_cores - $1))-$((machine_cores - 1))"; }

# Runs a shell command on the cores; sets elapsed (seconds).
timed() {
  local cores="$1" command="$2" start
  start="$EPOCHREALTIME"
  taskset -c "$(cores_list "$cores")" bash -c "$command"
  elapsed="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }')"
}

# The ways, as a shell command for `options` on `cores` cores; the output
# goes to $work/out, or stays in the pieces' files.
ways=(pipe parallel xargs pieces)
recipe() {
  local way="$1" options="$2" cores="$3"
  local batch="'$program' batch $options"
  local size=$(((lines + cores - 1) / cores))
  local split="rm -rf '$work/pieces' && mkdir '$work/pieces' && cd '$work/pieces' && split -l $size -d -a 4 '$file' piece."
  # The shards' exit status is not looked at: the bench's loans all succeed.
  local xargs="ls piece.???? | xargs -P $cores -I{} sh -c \"$batch --line-offset \\\$(expr \\\${1#piece.} \\* $size) \\\$1 > \\\$1.out\" sh {}"
  case "$way" in
    single) echo "$batch '$file' > '$work/out'" ;;
    pipe) echo "parallel --will-cite --pipe -N 10000 --keep-order -j $cores \"$batch --line-offset \\\$(( ({#}-1)*10000 ))\" < '$file' > '$work/out'" ;;
    parallel) echo "$split && parallel --will-cite -j $cores \"$batch --line-offset \\\$(( ({#}-1)*$size )) {} > {}.out\" ::: piece.???? && cat piece.????.out > '$work/out'" ;;
    xargs) echo "$split && $xargs && cat piece.????.out > '$work/out'" ;;
    pieces) echo "$split && $xargs" ;;
  esac
}

smallest() { printf '%s\n' "$@" | sort -g | head -n 1; }
median() {
  printf '%s\n' "$@" | sort -g | awk '{ x[NR] = $1 } END {
      printf "%.2f", NR % 2 ? x[(NR + 1) / 2] : (x[NR / 2] + x[NR / 2 + 1]) / 2 }'
}

echo "Sharding batch: $loans loans of 360 months, $repeat repetitions, output to a file"
echo "(speed-up over a single run just before, min / median; the single run's time, median)"
for form in "${forms[@]}"; do
  options="$([ "$form" = schedule ] && echo --schedule || true)"
  # The single run's output, to compare every way's with.
  timed 1 "$(recipe single "$options" 1)"
  mv "$work/out" "$work/single.out"
  for cores in "${core_counts[@]}"; do
    for way in "${ways[@]}"; do
      timed "$cores" "$(recipe "$way" "$options" "$cores")"
      if [ "$way" = pieces ]; then
        cat "$work/pieces/"piece.????.out >"$work/out"
      fi
      cmp -s "$work/out" "$work/single.out" || {
        echo "batch-sharding: $way on $cores cores wrote other bytes than a single run" >&2
        exit 1
      }
    done
  done
  rm -f "$work/single.out" "$work/out"

  declare -A speedups=()
  singles=()
  for _ in $(seq "$repeat"); do
    for cores in "${core_counts[@]}"; do
      for way in "${ways[@]}"; do
        # A single run just before each way: the load of a shared machine
        # changes within seconds.
        rm -rf "$work/out" "$work/pieces"
        timed 1 "$(recipe single "$options" 1)"
        single="$elapsed"
        singles+=("$single")
        rm -rf "$work/out"
        timed "$cores" "$(recipe "$way" "$options" "$cores")"
        speedups[$way,$cores]+="$(awk -v a="$single" -v b="$elapsed" 'BEGIN { printf "%.3f", a / b }') "
      done
    done
    rm -rf "$work/out" "$work/pieces"
  done
  printf '  batch %s (single run %s s)\n' "${options:-(totals)}" "$(median "${singles[@]}")"
  printf '    %-14s' way
  for cores in "${core_counts[@]}"; do printf ' %-16s' "$cores cores"; done
  echo
  for way in "${ways[@]}"; do
    printf '    %-14s' "$way"
    for cores in "${core_counts[@]}"; do
      read -r -a values <<<"${speedups[$way,$cores]}"
      printf ' %-16s' "$(printf '%.2f / %.2f x' "$(smallest "${values[@]}")" "$(median "${values[@]}")")"
    done
    echo
  done
  unset speedups
done
