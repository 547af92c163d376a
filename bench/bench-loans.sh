#!/usr/bin/env bash
# The bench's loans on standard output, the same every run: a header line,
# then N loans of 360 months with whole amounts from 1,000 to 998,999
# dollars and rates from 0.50 to 20.00 percent (any N gives the same first
# loans). The benches, the batch comparisons and their tests all read these.
# Usage: bench/bench-loans.sh N
set -euo pipefail
[ $# -eq 1 ] || {
  echo "usage: $0 N" >&2
  exit 2
}
awk -v n="$1" 'BEGIN {
    print "amount,rate,months"
    for (i = 0; i < n; i++) printf "%d,%.2f,360\n", 1000 + (i * 7919) % 998000, (50 + (i * 104729) % 1951) / 100
  }'
