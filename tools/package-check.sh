#!/usr/bin/env bash
# Builds the Debian package's build (Release: link-time optimisation and
# Debian's hardening flags) with the tests and runs them, so that the binary
# that ships is the binary that was tested; then makes the package, has
# lintian check it (any error or warning fails), unpacks it into a scratch
# root, checks that the program, its manual page, the copyright file and the
# changelog are in it, and starts the unpacked program on a pseudo-terminal:
# the title screen must appear and X must end it with exit status 0; last,
# the build's end-to-end harness runs the unpacked program.
#
#   tools/package-check.sh            (build directory: build-package)
#   ARCH=arm64 tools/package-check.sh (the cross build's package, in
#                                      build-package-arm64; its programs run
#                                      under qemu-aarch64)
#   BUILD=somewhere tools/package-check.sh
#   RUN_TESTS=0 tools/package-check.sh   (the build's tests have just run)
#   CMAKE_FLAGS=-DQUORVANDELITE_WERROR=ON tools/package-check.sh
#   E2E_TESTS=build/tests/quorvandelite_e2e_tests tools/package-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

ARCH=${ARCH:-$(dpkg --print-architecture)}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
RUN_TESTS=${RUN_TESTS:-1}
# A cross build's programs, the package's and the tests', run under the
# emulator (the harness puts it in front of the program itself).
toolchain=()
launcher=()
if [ "$ARCH" = "$(dpkg --print-architecture)" ]; then
  BUILD=${BUILD:-build-package}
else
  case "$ARCH" in
    arm64)
      toolchain=(--toolchain cmake/aarch64-linux-gnu.cmake)
      emulator=qemu-aarch64
      ;;
    *) echo "package-check: no cross build for $ARCH" >&2; exit 2 ;;
  esac
  BUILD=${BUILD:-build-package-$ARCH}
fi

fail() {
  echo "package-check: $*" >&2
  exit 1
}

for tool in cmake cpack dpkg dpkg-deb lintian python3; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done
if [ -n "${emulator:-}" ]; then
  launcher=("$(command -v "$emulator")") || fail "$emulator (qemu-user) is needed to run the $ARCH programs"
fi

echo "== build ($BUILD, Release for $ARCH, with the tests)"
cmake -S . -B "$BUILD" ${toolchain[@]+"${toolchain[@]}"} --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANDELITE_TESTS=ON ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$BUILD" -j "$JOBS" >/dev/null

if [ "$RUN_TESTS" != 0 ]; then
  echo "== the package build's tests"
  log=$BUILD/package-tests.log
  if ! (cd "$BUILD" && ctest --output-on-failure -j "$JOBS") >"$log" 2>&1; then
    tail -n 60 "$log"
    fail "the package build fails its tests (the whole run: $log)"
  fi
  grep -E '^(100% tests passed|Total Test time)' "$log"
fi

echo "== cpack -G DEB"
rm -f "$BUILD"/quorvandelite_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/quorvandelite_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no quorvandelite_*.deb in $BUILD"
[ "${#debs[@]}" -eq 1 ] || fail "more than one package in $BUILD: ${debs[*]}"
deb=${debs[0]}
echo "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorvandelite ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture is '$(field Architecture)', not $ARCH"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for library in libc6 libstdc++6 libtinfo6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: '$depends'"
done

echo "== lintian"
# Every tag is shown, the informational and pedantic ones included. Errors
# and warnings fail, and so do the informational tags of a build without
# Debian's hardening flags or stripping, which this package once had.
lintian_output=$(lintian --display-info --pedantic --fail-on none "$deb" 2>&1) ||
  fail "lintian could not check $deb: $lintian_output"
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
echo "${lintian_output:-(no tags)}"
refused=$(grep -E '^[EW]: |: (hardening-no-[a-z-]+|binary-has-unneeded-section) ' <<<"$lintian_output" || true)
[ -z "$refused" ] || fail "lintian: $(wc -l <<<"$refused") tag(s) to fix, above"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

program=$root/usr/bin/quorvandelite
[ -x "$program" ] || fail "no executable usr/bin/quorvandelite in the package"
man_page=$(find "$root/usr/share/man/man1" -name 'quorvandelite.1*' -print -quit 2>/dev/null || true)
[ -n "$man_page" ] || fail "no manual page usr/share/man/man1/quorvandelite.1* in the package"
if command -v man >/dev/null; then
  man -l "$man_page" 2>/dev/null | grep -q "EXIT STATUS" || fail "the manual page does not render"
fi
documents=$root/usr/share/doc/quorvandelite
grep -q '^License: Expat$' "$documents/copyright" 2>/dev/null ||
  fail "no machine-readable copyright file with the MIT (Expat) terms in the package"
zcat "$documents/changelog.gz" 2>/dev/null | head -1 | grep -q "^quorvandelite ($(field Version)) " ||
  fail "the package's changelog.gz does not start with version $(field Version)"
completion=$root/usr/share/bash-completion/completions/quorvandelite
[ -f "$completion" ] || fail "no bash completion usr/share/bash-completion/completions/quorvandelite"
echo "contents: ${program#"$root"} ${man_page#"$root"} ${documents#"$root"}/{copyright,changelog.gz} ${completion#"$root"}"

echo "== the unpacked program's command line"
payment=$(${launcher[@]+"${launcher[@]}"} "$program" payment 10000 10 12 </dev/null) ||
  fail "the command line failed: $payment"
[ "$payment" = "879.16" ] || fail "payment 10000 10 12 printed '$payment', not 879.16"
echo "payment 10000 10 12: $payment"

echo "== the unpacked program on a pseudo-terminal"
python3 - ${launcher[@]+"${launcher[@]}"} "$program" <<'EOF'
# Starts the program (after its emulator, if it has one) on an 80 x 25
# pseudo-terminal, waits for the title screen, presses X and wants exit
# status 0.
import fcntl, os, pty, select, struct, sys, termios, time

command = sys.argv[1:]
env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execve(command[0], command, env)

def read_until(wanted, seconds):
    output = b""
    deadline = time.monotonic() + seconds
    while not wanted(output) and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the program has closed its side
                break
            if not chunk:
                break
            output += chunk
    return output

# The renderer may move over blanks instead of writing them, so the two
# words of the title are looked for one by one.
def shows_title(output):
    return b"QUORVANDELITE" in output and b"CALCULATOR" in output

output = read_until(shows_title, 10)
if not shows_title(output):
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    sys.exit("package-check: no title screen within 10 s; the program wrote %d bytes" % len(output))

os.write(master, b"x")
deadline = time.monotonic() + 10
while True:
    read_until(lambda _: False, 0.1)  # keep the pty drained
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    if time.monotonic() > deadline:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.exit("package-check: the program did not end within 10 s of X")

if os.WIFSIGNALED(status):
    sys.exit("package-check: the program was killed by signal %d" % os.WTERMSIG(status))
if os.WEXITSTATUS(status) != 0:
    sys.exit("package-check: the program ended with exit status %d" % os.WEXITSTATUS(status))
print("title shown, X ended it with exit status 0")
EOF

# The unpacked program also runs through the terminal-emulator harness of
# the build (or of E2E_TESTS): its title screen and its ends.
E2E_TESTS=${E2E_TESTS:-$BUILD/tests/quorvandelite_e2e_tests}
echo "== the unpacked program through the end-to-end harness"
QUORVANDELITE_PROGRAM=$program ${launcher[@]+"${launcher[@]}"} "$E2E_TESTS" --gtest_brief=1 \
  --gtest_filter='TitleScreenTest.*:ProgramEndTest.*'


echo "== package check passed"
