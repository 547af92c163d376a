#!/usr/bin/env bash
# `npm pack` of the package's folder, installed with npm into an empty
# folder, and its three calls run there, as a user's program would; then its
# declarations checked by tsc there, as a user's TypeScript would see them,
# under node's module resolution and a bundler's.
#   web/tests/install-test.sh NPM_FOLDER TSC
set -euo pipefail
package=$(realpath "$1")
tsc=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package" >/dev/null)
tarball=$(ls "$work"/quorvandelite-*.tgz)
mkdir "$work/user"
cd "$work/user"
npm init -y >/dev/null
npm pkg set type=module
npm install --silent --no-audit --no-fund "$tarball"
cat >try.mjs <<'JS'
import assert from 'node:assert/strict';
import { payment, schedule, batch } from 'quorvandelite';
assert.equal(payment(40000, 10.5, 60), '859.76');
const table = schedule('1000', '12', '3');
assert.deepEqual(table.rows.at(-1), { month: '3', balance: '0.00', interest: '3.37', interestToDate: '20.07' });
assert.equal(table.totals.totalPayments, '1020.07');
const run = batch('40000,10.5,60\n0,0,0\n');
assert.equal(run.failedLines, 1);
assert.match(run.output, /^line,amount,/);
console.log('installed from', process.argv[2], 'and ran:', payment(40000, 10.5, 60));
JS
node try.mjs "$(basename "$tarball")"

cp "$here/types-check.ts" "$here/package-shape.mjs" .
for resolution in 'nodenext nodenext' 'preserve bundler'; do
  read -r module resolver <<<"$resolution"
  "$tsc" --noEmit --strict --target es2022 --module "$module" --moduleResolution "$resolver" \
    --allowJs types-check.ts
  echo "the declarations pass tsc --strict (module resolution: $resolver)"
done
