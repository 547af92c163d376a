#!/usr/bin/env bash
# The web build's tests: the npm package against the native program, the
# package's tarball installed into an empty folder with its declarations
# checked by tsc there, and into users' projects of every kind (node's and
# bundlers' pages in headless chromium), the page's box characters in node,
# and the page in headless chromium against the end-to-end fixtures.
#   web/tests/run.sh WEB_BUILD NATIVE_PROGRAM
set -euo pipefail
web_build=$(realpath "$1")
native=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

# The tests' own npm packages (puppeteer-core, typescript, esbuild, vite,
# webpack), pinned by the lock file, installed beside the build rather than
# in the sources; the page's and the projects' tests run beside them.
tests_dir=$web_build/test-packages
mkdir -p "$tests_dir"
cp "$here/package.json" "$here/package-lock.json" "$here/page.test.mjs" "$here/package-projects.test.mjs" "$tests_dir/"
if ! cmp -s "$here/package-lock.json" "$tests_dir/node_modules/.package-lock.json.installed" 2>/dev/null; then
  (cd "$tests_dir" && npm ci --silent --no-audit --no-fund)
  cp "$here/package-lock.json" "$tests_dir/node_modules/.package-lock.json.installed"
fi

echo "The npm package against the native program"
QV_NPM=$web_build/npm QV_NATIVE=$native node --test "$here/package.test.mjs"

echo "The package's tarball, installed into an empty folder"
"$here/install-test.sh" "$web_build/npm" "$tests_dir/node_modules/.bin/tsc"

echo "The package in users' projects: node (ES module, CommonJS, TypeScript), esbuild, vite and webpack pages"
(cd "$tests_dir" && QV_NPM=$web_build/npm QV_NATIVE=$native node --test package-projects.test.mjs)

echo "The page's box characters, drawn from their geometry"
node --test "$here/box-drawing.test.mjs"

echo "The page in headless chromium against the end-to-end fixtures"
(cd "$tests_dir" && QV_SITE=$web_build/site QV_NPM=$web_build/npm QV_FIXTURES=$here/../../tests/e2e/fixtures node --test page.test.mjs)

# The figure for the record: what the page costs to load, gzip-compressed as
# a web server would send it.
compressed=0
for file in "$web_build"/site/*; do
  compressed=$((compressed + $(gzip -9 -c "$file" | wc -c)))
done
echo "The page's files, gzip-compressed: $compressed bytes"
