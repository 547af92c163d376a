# The build for arm64 (aarch64) on a Debian machine of another kind, with
# Debian's cross compiler and the multiarch :arm64 packages of the libraries
# (tools/ensure-packages.sh arm64); its tests run under qemu-user:
#
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# Debian keeps the arm64 libraries beside the machine's own, under
# /usr/lib/aarch64-linux-gnu, with no separate root: CMake and pkg-config are
# pointed at that folder rather than at a sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 .pc files, and the ones every architecture shares; none of this
# machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 programs (the tests, the calculator they start) run under the
# emulator, with the loader and the libraries of the :arm64 packages in
# /lib/aarch64-linux-gnu, as on an arm64 machine. Not with -L
# /usr/aarch64-linux-gnu: the loader would then be the cross toolchain's,
# which still finds the C library of the :arm64 package, another build of
# glibc, and a fork under that pair never returns.
find_program(QUORVANDELITE_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(QUORVANDELITE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANDELITE_QEMU_AARCH64})
endif()
