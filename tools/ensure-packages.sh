#!/usr/bin/env bash
# Checks that the Debian packages a build needs are installed; installs the
# missing ones when run as root, otherwise prints the command and stops.
# Usage: tools/ensure-packages.sh run|test|all|bench
set -euo pipefail

run_packages=(cmake make g++ pkg-config libncurses-dev libcli11-dev nlohmann-json3-dev)
test_packages=(libgtest-dev libgmock-dev libvterm-dev parallel python3 locales)
# The batch benchmark's comparison runs the loanjs package on node, and
# /usr/bin/time gives the peak resident size. (npm comes with node from some
# sources and as Debian's own package from others: batch-bench.sh asks for it.)
bench_packages=(nodejs time)
extra_packages=(clang libclang-rt-14-dev libbenchmark-dev valgrind clang-format lintian less)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  all) wanted=("${run_packages[@]}" "${test_packages[@]}" "${extra_packages[@]}") ;;
  bench) wanted=("${run_packages[@]}" "${test_packages[@]}" "${extra_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: $0 run|test|all|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
