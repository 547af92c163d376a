#!/usr/bin/env bash
# `make install` under a scratch prefix, then what it installed: every file
# in its place and named in what make said; the program the Release build's
# (compiled with the optimisation and every hardening flag that
# cmake/Hardening.cmake chose, linked as a position-independent executable
# with full RELRO and immediate binding, its libc calls fortified and its
# stack protected) and stripped of its symbols and debug information; and the
# bash completion loaded by sourcing it, as the README says for a prefix that
# bash-completion does not search; and the same staged under DESTDIR.
#
#   tools/install-check.sh    (build folder: build-install, as make install's)
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
INSTALL_BUILD=${INSTALL_BUILD:-build-install}

fail() {
  echo "install-check: $*" >&2
  exit 1
}
for tool in file readelf bash; do
  command -v "$tool" >/dev/null || fail "$tool is needed"
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
said=$(make --no-print-directory install PREFIX="$prefix" JOBS="$JOBS" INSTALL_BUILD="$INSTALL_BUILD")
echo "$said"

program=$prefix/bin/quorvandelite
for file in bin/quorvandelite share/man/man1/quorvandelite.1.gz \
  share/bash-completion/completions/quorvandelite share/doc/quorvandelite/copyright \
  share/doc/quorvandelite/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "no $file under the prefix"
  grep -qxF "  $prefix/$file" <<<"$said" || fail "make install did not say where $file went"
done
[ -x "$program" ] || fail "bin/quorvandelite is not executable"

# The flags the build was compiled and linked with, against those that
# Hardening.cmake reports at configure time.
configured=$(cmake -S . -B "$INSTALL_BUILD" 2>&1) || fail "cannot configure $INSTALL_BUILD: $configured"
hardening=$(sed -n 's/^-- Hardening: \(.*\), PIE$/\1/p' <<<"$configured")
[ -n "$hardening" ] || fail "the install build has no hardening flags (configure said: $configured)"
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$INSTALL_BUILD/CMakeCache.txt" ||
  fail "$INSTALL_BUILD is not a Release build"
compiled=$(grep -F '"command"' "$INSTALL_BUILD/compile_commands.json" | grep -F '/app/main.cpp' || true)
[ -n "$compiled" ] || fail "main.cpp is not in $INSTALL_BUILD/compile_commands.json"
linked=$(cat "$INSTALL_BUILD/app/CMakeFiles/quorvandelite.dir/link.txt")
[[ " $compiled " == *" -O3 "* ]] || fail "main.cpp is not compiled with -O3: $compiled"
for flag in $hardening; do
  case $flag in
    -Wl,*) [[ " $linked " == *" $flag "* ]] || fail "the program is not linked with $flag: $linked" ;;
    *) [[ " $compiled " == *" $flag "* ]] || fail "main.cpp is not compiled with $flag: $compiled" ;;
  esac
done

# The installed file itself.
described=$(file -b "$program")
[[ $described == *", stripped"* ]] || fail "the installed program is not stripped: $described"
[[ $described != *debug_info* ]] || fail "the installed program has debug information: $described"
readelf -hW "$program" | grep -qE '^ *Type: +DYN ' || fail "the installed program is not position-independent"
readelf -lW "$program" | grep -qE '^ *GNU_RELRO ' || fail "the installed program has no RELRO segment"
readelf -dW "$program" | grep -qE '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' ||
  fail "the installed program does not bind at once"
symbols=$(readelf --dyn-syms -W "$program")
grep -qE ' __stack_chk_fail(@|$)' <<<"$symbols" || fail "the installed program has no stack protector"
grep -qE ' __[a-z]+_chk(@|$)' <<<"$symbols" || fail "the installed program calls no fortified function"
built=$(file -b "$INSTALL_BUILD/app/quorvandelite")
[[ $built == *debug_info* ]] && fail "$INSTALL_BUILD's program has debug information: $built"

[ "$("$program" payment 10000 10 12)" = 879.16 ] || fail "the installed program's payment is wrong"
completed=$(bash --norc -c "source '$prefix/share/bash-completion/completions/quorvandelite' && complete -p quorvandelite")
[[ $completed == *" quorvandelite" ]] || fail "sourcing the installed completion does not load it: $completed"

# Staged with DESTDIR: the files under it, and named there.
staged=$(mktemp -d)
trap 'rm -rf "$prefix" "$staged"' EXIT
said=$(make --no-print-directory install PREFIX=/usr/local DESTDIR="$staged" JOBS="$JOBS" \
  INSTALL_BUILD="$INSTALL_BUILD")
[ -x "$staged/usr/local/bin/quorvandelite" ] || fail "DESTDIR=$staged did not stage bin/quorvandelite"
grep -qxF "  $staged/usr/local/bin/quorvandelite" <<<"$said" ||
  fail "make install DESTDIR=… did not say where it staged the program: $said"

echo "install-check: the Release build, hardened ($hardening, PIE) and stripped, is installed"
