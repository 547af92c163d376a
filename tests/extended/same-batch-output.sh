#!/usr/bin/env bash
# The batch command of two builds, one computing with the x87's long double
# and one with the software extended type, on the same loans: the same bytes
# on standard output and standard error, and the same exit status, in all
# four forms (CSV and JSON lines, each with and without --schedule). The
# loans: the bench's (bench/bench-loans.sh) and odd-loans.csv beside this
# script.
# Usage: tests/extended/same-batch-output.sh HARD_BUILD SOFT_BUILD
#   LOANS  how many of the bench's loans (default 20000)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -eq 2 ] || {
  echo "usage: $0 HARD_BUILD SOFT_BUILD" >&2
  exit 2
}
# Each build says where its program is (the top CMakeLists.txt writes it).
hard="$(cat "$1/quorvandelite-program")"
soft="$(cat "$2/quorvandelite-program")"
loans="${LOANS:-20000}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$here/../../bench/bench-loans.sh" "$loans" >"$work/bench-loans.csv"

# The digests of what one run writes and of its standard error, and its status.
run() {
  {
    status=0
    "$@" 2>"$work/stderr" || status=$?
    echo "$status" >"$work/status"
  } | sha256sum >"$work/stdout.sha"
  echo "$(cut -c1-16 "$work/stdout.sha") $(sha256sum <"$work/stderr" | cut -c1-16) status $(cat "$work/status")"
}

failed=0
for file in "$work/bench-loans.csv" "$here/odd-loans.csv"; do
  for format in csv jsonl; do
    for schedule in "" --schedule; do
      form="batch --format $format${schedule:+ $schedule} $(basename "$file")"
      hardRun="$(run "$hard" batch --format "$format" $schedule "$file")"
      softRun="$(run "$soft" batch --format "$format" $schedule "$file")"
      if [ "$hardRun" = "$softRun" ]; then
        echo "same: $form ($hardRun)"
      else
        echo "DIFFERENT: $form: x87 $hardRun, software $softRun" >&2
        cmp <("$hard" batch --format "$format" $schedule "$file" 2>&1) \
          <("$soft" batch --format "$format" $schedule "$file" 2>&1) >&2 || true
        failed=1
      fi
    done
  done
done
exit "$failed"
