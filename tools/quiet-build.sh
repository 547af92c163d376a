#!/usr/bin/env bash
# cmake --build with a short progress instead of a line for every file: on a
# terminal one line, "Building quorvandelite... 42%", written over in place;
# elsewhere the words alone, once. Nothing at all when everything is up to
# date. Whatever else the build says (the compiler's errors and warnings,
# make's own errors) comes through in full, and the exit status is the
# build's.
# Usage: tools/quiet-build.sh BUILD_DIR JOBS TARGET...
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR JOBS TARGET..." >&2
  exit 2
fi
build=$1
jobs=$2
shift 2
label="Building $1..." # the first target names the build
targets=()
for target in "$@"; do targets+=(--target "$target"); done

progress_line=false # whether the terminal's last line is the progress
[ -t 1 ] && progress_line=true

filter() {
  local line started=false shown=false percent=""
  local step='^\[ *([0-9]+)%\] (.*)$'
  while IFS= read -r line; do
    if [[ $line =~ $step ]]; then
      percent=${BASH_REMATCH[1]}
      # "Built target" only says that a target was up to date or is done.
      [[ ${BASH_REMATCH[2]} == "Built target "* ]] && ! $started && continue
      started=true
      if $progress_line; then
        printf '\r%s %3s%%' "$label" "$percent"
        shown=true
      elif ! $shown; then
        printf '%s\n' "$label"
        shown=true
      fi
      continue
    fi
    # make's and CMake's own bookkeeping.
    [[ $line =~ ^g?make(\[[0-9]+\])?:\ (Entering|Leaving)\ directory ]] && continue
    [[ $line == "Consolidate compiler generated dependencies of target "* ]] && continue
    if $progress_line && $shown; then
      printf '\n'
      shown=false
    fi
    printf '%s\n' "$line"
  done
  if $progress_line && $shown; then printf '\n'; fi
}

cmake --build "$build" -j "$jobs" "${targets[@]}" 2>&1 | filter
