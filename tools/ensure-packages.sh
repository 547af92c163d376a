#!/usr/bin/env bash
# Checks that the Debian packages a build needs are installed; installs the
# missing ones when run as root, otherwise prints the command and stops.
# Usage: tools/ensure-packages.sh run|test|all|bench|arm64|web|python
#
# arm64: what the cross build for arm64 and its tests under emulation need
# (make test-arm64): Debian's cross compiler, qemu-user (called by name, so
# no binfmt registration is needed), and the arm64 builds of the libraries,
# as multiarch :arm64 packages beside this machine's own (the architecture is
# added to dpkg first). CLI11 and nlohmann-json are headers for every
# architecture; the tests' own tools (python3, parallel, bash) run natively.
set -euo pipefail

run_packages=(cmake make g++ pkg-config libncurses-dev libcli11-dev nlohmann-json3-dev)
test_packages=(libgtest-dev libgmock-dev libvterm-dev parallel python3 locales)
# The batch benchmark's comparison runs the loanjs package on node, and
# /usr/bin/time gives the peak resident size. (npm comes with node from some
# sources and as Debian's own package from others: batch-bench.sh asks for it.)
bench_packages=(nodejs time python3-numpy)
extra_packages=(clang libclang-rt-14-dev libbenchmark-dev valgrind clang-format lintian less)
# libstdc++6:arm64 lets dpkg-shlibdeps name the arm64 package's C++ library;
# dpkg-dev gives dpkg-shlibdeps and dpkg-architecture.
arm64_packages=(g++-aarch64-linux-gnu qemu-user dpkg-dev libncurses-dev:arm64 libstdc++6:arm64
                libgtest-dev:arm64 libgmock-dev:arm64 libvterm-dev:arm64)
# web: the WebAssembly build (make web) with Debian's emscripten, which needs
# node-acorn for its JavaScript optimiser; node and npm run the package's
# tests (npm comes with node from some sources: the web scripts ask for it),
# and chromium runs the page's tests, headless.
web_packages=(python3 emscripten node-acorn nodejs chromium)
# python: the Python module (make python, make python-test) for Debian's
# Python 3 with Debian's pybind11, its frames' pandas, its wheel built with
# Debian's build tools and installed into a venv by pip, its tests (pytest),
# its stubs' check (mypy), the README's plot (matplotlib), and the Dask
# cluster that quorvandelite.dask runs on.
python_packages=(python3 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas
                 python3-pytest python3-mypy python3-build python3-setuptools python3-wheel
                 python3-venv python3-pip python3-matplotlib python3-distributed)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  all) wanted=("${run_packages[@]}" "${test_packages[@]}" "${extra_packages[@]}" "${python_packages[@]}") ;;
  bench) wanted=("${run_packages[@]}" "${test_packages[@]}" "${extra_packages[@]}" "${bench_packages[@]}") ;;
  arm64) wanted=("${run_packages[@]}" "${test_packages[@]}" "${arm64_packages[@]}") ;;
  web) wanted=("${run_packages[@]}" "${web_packages[@]}") ;;
  python) wanted=("${run_packages[@]}" "${python_packages[@]}") ;;
  *) echo "usage: $0 run|test|all|bench|arm64|web|python" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# An :arm64 package is found only once dpkg knows the architecture and apt
# has read its package lists.
foreign=$(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u |
  grep -vxF -f <(dpkg --print-foreign-architectures) || true)

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if [ -n "$foreign" ]; then
    for architecture in $foreign; do
      echo "Adding the architecture $architecture"
      dpkg --add-architecture "$architecture"
    done
    apt-get update >/dev/null
  fi
  echo "Installing: ${missing[*]}"
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
else
  echo "Missing packages. Install them with:" >&2
  for architecture in $foreign; do echo "  sudo dpkg --add-architecture $architecture" >&2; done
  [ -z "$foreign" ] || echo "  sudo apt-get update" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
