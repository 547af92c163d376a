#!/usr/bin/env bash
# The web build's tests: the npm package against the native program, the
# package's tarball installed into an empty folder, and (when the page was
# built) the page in headless chromium against the end-to-end fixtures.
#   web/tests/run.sh WEB_BUILD NATIVE_PROGRAM
set -euo pipefail
web_build=$(realpath "$1")
native=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

echo "The npm package against the native program"
QV_NPM=$web_build/npm QV_NATIVE=$native node --test "$here/package.test.mjs"

echo "The package's tarball, installed into an empty folder"
"$here/install-test.sh" "$web_build/npm"
