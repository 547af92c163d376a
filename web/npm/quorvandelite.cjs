// The package in node, for require() and import alike (quorvandelite.node.mjs
// is this module's): the engine started synchronously from the .wasm beside
// this file, so the calls work from the first line of a program that
// requires it.
'use strict';
const { readFileSync } = require('node:fs');
const { join } = require('node:path');
const createQuorvandeliteModule = require('./quorvandelite-core.cjs');
const { packageCalls, startCoreNow } = require('./quorvandelite-calls.cjs');

module.exports = packageCalls(
  startCoreNow(createQuorvandeliteModule, readFileSync(join(__dirname, 'quorvandelite-core.wasm'))),
);
