// The package's generated files, made at build time from the core that
// emscripten writes (a script that defines createQuorvandeliteModule and
// exports it to CommonJS) and from the calls' ES module:
//   quorvandelite-core.cjs, quorvandelite-core.mjs: the core for require and import;
//   quorvandelite-calls.cjs: the calls for require;
//   quorvandelite-core-wasm.mjs: the WebAssembly as base64, for the inlined form;
//   quorvandelite.d.cts: the declarations for a CommonJS TypeScript project.
//   node make-package-forms.mjs CORE_JS CORE_WASM CALLS_MJS DECLARATIONS OUT_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [coreJs, coreWasm, callsMjs, declarations, outDir] = process.argv.slice(2);
const write = (name, text) => writeFileSync(join(outDir, name), text);

// The core's closing lines hand the factory to whichever module system
// there is; an ES module exports it instead.
const core = readFileSync(coreJs, 'utf8');
const handOver = core.lastIndexOf("if (typeof exports === 'object' && typeof module === 'object')");
if (handOver < 0) throw new Error(`${coreJs}: no CommonJS export at its end`);
write('quorvandelite-core.cjs', core);
write('quorvandelite-core.mjs', `${core.slice(0, handOver)}export default createQuorvandeliteModule;\n`);

// export class/function/const NAME → the same without `export`, and the
// names in module.exports.
const calls = readFileSync(callsMjs, 'utf8');
if (/^\s*import\b/m.test(calls)) throw new Error(`${callsMjs} must import nothing`);
const names = [];
const body = calls.replace(/^export (class|function|async function|const) (\w+)/gm, (_, kind, name) => {
  names.push(name);
  return `${kind} ${name}`;
});
if (/^export\b/m.test(body)) throw new Error(`${callsMjs}: an export of another kind`);
write('quorvandelite-calls.cjs', `'use strict';\n${body}\nmodule.exports = { ${names.join(', ')} };\n`);

write('quorvandelite-core-wasm.mjs',
  '// The calculator\'s engine (quorvandelite-core.wasm) as base64, for the inlined form.\n' +
  `export default '${readFileSync(coreWasm).toString('base64')}';\n`);
write('quorvandelite.d.cts', readFileSync(declarations, 'utf8'));
