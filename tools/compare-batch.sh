#!/usr/bin/env bash
# Compares the batch command of two builds byte for byte: totals and
# schedule, in CSV and in JSON lines, on a file of odd loans and on the
# bench's loans. Each run's standard output, standard error and exit status
# must be the same; the first difference is shown.
#
#   tools/compare-batch.sh REFERENCE OTHER
#
# Each program is a command line split at blanks, so that an emulator can
# stand in front of it:
#   tools/compare-batch.sh build/app/quorvandelite "qemu-aarch64 build-arm64/app/quorvandelite"
# LOANS: how many of the bench's loans (default 10000; the bench takes 100000).
set -euo pipefail

[ $# -eq 2 ] || {
  echo "usage: tools/compare-batch.sh REFERENCE OTHER" >&2
  exit 2
}
read -r -a reference <<<"$1"
read -r -a other <<<"$2"
loans=${LOANS:-10000}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Loans at the edges of what the rules take, each kind of refusal and stop,
# every form of number the reader knows, then random loans with odd
# amounts, rates of up to eight decimals, long terms and typed payments
# (half cents, too small to pay the loan back, far too large).
odd_loans() {
  cat <<'EOF'
amount,rate,months,payment
# the edges
1,0.01,1
99999999,0.01,1
99999999,99.99,480
99999999,1E-7,32767
1,1E-10,32767
100000,6,32767
100000,6,32768
100000000,6,12
0.5,6,12
1.5,6,12
12345.678,6,12
10000,0,12
10000,-5,12
10000,10,0
10000,10,-12
10000,10,12,0
10000,10,12,-100
10000,10,12,879.155
10000,10,12,879.165
10000,10,12,0.005
10000,10,12,1E10
10000,10,12,1E300
1000,1E6,150,0
1000,1E300,12
1000,33.333333333333333333,360
1000,7.123456789012345678,360
123456,4.999999999999999,360
# the reader's forms and the fields' blanks
&H2710,1E1,12
&O23420,5D0,12
1E4,.5,12
10000.,5.,12
+10000,+5,+12
  10000  ,  5  ,  12
10000,5,12,
10000,5,12x
10000,5
"1000",10,12
1000,12,12,100
EOF
  printf '1000,12,12,100\r\n'
  awk 'BEGIN {
    seed = 20240601
    for (i = 0; i < 3000; i++) {
      seed = (seed * 1103515245 + 12345) % 2147483648; a = seed
      seed = (seed * 1103515245 + 12345) % 2147483648; r = seed
      seed = (seed * 1103515245 + 12345) % 2147483648; m = seed
      seed = (seed * 1103515245 + 12345) % 2147483648; p = seed
      amount = (a % 7 == 0) ? sprintf("%.2f", (a % 9999999999) / 100) : a % 99999999 + 1
      rate = sprintf("%." (r % 9) "f", (r % 3000000) / 100000)
      months = (m % 50 == 0) ? m % 32767 + 1 : m % 480 + 1
      line = amount "," rate "," months
      if (p % 5 == 0) line = line "," sprintf("%.3f", (p % 100000000) / 1000)
      else if (p % 5 == 1) line = line "," (p % 10) "E" (p % 12)
      print line
    }
  }'
}

odd_loans >"$work/odd-loans.csv"
"$root/bench/bench-loans.sh" "$loans" >"$work/bench-loans.csv"

# The SHA-256 and the size of standard input, without keeping it.
digest() {
  python3 -c 'import hashlib, sys
digest, size = hashlib.sha256(), 0
for block in iter(lambda: sys.stdin.buffer.read(1 << 20), b""):
    digest.update(block)
    size += len(block)
print(digest.hexdigest(), size)'
}

# One run: its output's digest and size, its standard error and its status.
run() {  # name, file, options..., then the program's words after --
  local name=$1 file=$2
  shift 2
  local options=()
  while [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  set +e
  "$@" batch ${options[@]+"${options[@]}"} "$file" 2>"$work/$name.err" | digest >"$work/$name.sum"
  echo "${PIPESTATUS[0]}" >"$work/$name.status"
  set -e
}

# The first line where the two outputs part, shown from both.
show_difference() {  # file, options...
  local file=$1
  shift
  "${reference[@]}" batch "$@" "$file" 2>/dev/null >"$work/reference.out" || true
  "${other[@]}" batch "$@" "$file" 2>/dev/null >"$work/other.out" || true
  cmp "$work/reference.out" "$work/other.out" | head -1 || true
  local line
  line=$(cmp "$work/reference.out" "$work/other.out" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p' || true)
  if [ -n "$line" ]; then
    echo "  reference: $(sed -n "${line}p" "$work/reference.out" | cut -c1-300)"
    echo "  other:     $(sed -n "${line}p" "$work/other.out" | cut -c1-300)"
  fi
  diff "$work/reference.err" "$work/other.err" | head -4 || true
}

differences=0
for file in odd-loans bench-loans; do
  for form in "" "--schedule" "--format jsonl" "--format jsonl --schedule"; do
    read -r -a options <<<"$form"
    run reference "$work/$file.csv" ${options[@]+"${options[@]}"} -- "${reference[@]}"
    run other "$work/$file.csv" ${options[@]+"${options[@]}"} -- "${other[@]}"
    label="$file.csv, batch${form:+ $form}"
    if cmp -s "$work/reference.sum" "$work/other.sum" &&
      cmp -s "$work/reference.err" "$work/other.err" &&
      cmp -s "$work/reference.status" "$work/other.status"; then
      echo "same: $label ($(cut -d' ' -f2 "$work/reference.sum") bytes, status $(cat "$work/reference.status"))"
    else
      echo "DIFFERENT: $label (status $(cat "$work/reference.status") and $(cat "$work/other.status"))"
      show_difference "$work/$file.csv" ${options[@]+"${options[@]}"}
      differences=$((differences + 1))
    fi
  done
done

if [ "$differences" -gt 0 ]; then
  echo "compare-batch: $differences of 8 runs differ" >&2
  exit 1
fi
echo "compare-batch: all 8 runs give the same bytes"
