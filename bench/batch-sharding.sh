#!/usr/bin/env bash
# The program's own sharding recipes (those its `batch --help`, README and
# manual show, taken from the help word for word), against a single run,
# for the batch bench's loans, the output written to a file: `batch` (the
# totals) and `batch --schedule` (1.37 GB for 100,000 loans).
# Each way runs on 1, 4 and 8 cores (taskset: the last cores of the machine;
# --number-lines, split and parallel share them with the shards, and
# `nproc` and parallel count only them), and its speed-up is the time of a
# single run just before it over its own; the minimum and the median over
# the repetitions are printed.
# Every way's output is compared with the single run's, byte for byte,
# before the repetitions; a difference fails the script.
#   pieces:  "one machine: a piece per core": --number-lines into a file,
#            split -n l/$(nproc), parallel runs a shard on each piece,
#            writing its own file, then cat joins them in order
#   files:   the same without its last line: the pieces' files, piece.????.out,
#            are the output (cat joins them when one file is needed)
#   pipe:    "one machine, from a pipe": --number-lines into
#            parallel --pipe --keep-order (parallel copies every line and
#            every record through itself)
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

# A recipe of the help, by its title, word for word.
recipe_of_help() {
  "$program" batch --help | awk -v title="  # $1" '
    $0 == title { taking = 1; next }
    taking && /^  # / { exit }
    taking { sub(/^  /, ""); print }'
}
declare -A recipes=(
  [pieces]="$(recipe_of_help "one machine: a piece per core")"
  [pipe]="$(recipe_of_help "one machine, from a pipe")"
)
# The same pieces, their files left as the output (no cat).
recipes[files]="$(sed '$d' <<<"${recipes[pieces]}")"

# The ways, as a shell command for `options` (given to the --numbered
# runs), run in $work/run with the program first on the PATH, reading
# loans.csv and writing totals.csv there (files: piece.????.out).
ways=(pieces files pipe)
recipe() {
  local way="$1" options="$2"
  local command
  if [ "$way" = single ]; then
    command="quorvandelite batch $options loans.csv > totals.csv"
  else
    command="${recipes[$way]//batch --numbered/batch --numbered $options}"
  fi
  echo "cd '$work/run' && PATH='$(dirname "$program")':\"\$PATH\" && { $command
}"
}

# A fresh folder for a run, made before its time is taken.
prepare() {
  rm -rf "$work/run"
  mkdir "$work/run"
  ln -s "$file" "$work/run/loans.csv"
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
  prepare
  timed 1 "$(recipe single "$options")"
  mv "$work/run/totals.csv" "$work/single.out"
  for cores in "${core_counts[@]}"; do
    for way in "${ways[@]}"; do
      prepare
      timed "$cores" "$(recipe "$way" "$options")"
      if [ "$way" = files ]; then
        cat "$work/run/"piece.????.out >"$work/run/totals.csv"
      fi
      cmp -s "$work/run/totals.csv" "$work/single.out" || {
        echo "batch-sharding: $way on $cores cores wrote other bytes than a single run" >&2
        exit 1
      }
    done
  done
  rm -rf "$work/single.out" "$work/run"

  declare -A speedups=()
  singles=()
  for _ in $(seq "$repeat"); do
    for cores in "${core_counts[@]}"; do
      for way in "${ways[@]}"; do
        # A single run just before each way: the load of a shared machine
        # changes within seconds.
        prepare
        timed 1 "$(recipe single "$options")"
        single="$elapsed"
        singles+=("$single")
        prepare
        timed "$cores" "$(recipe "$way" "$options")"
        speedups[$way,$cores]+="$(awk -v a="$single" -v b="$elapsed" 'BEGIN { printf "%.3f", a / b }') "
      done
    done
    rm -rf "$work/run"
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
