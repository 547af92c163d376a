// The package with its WebAssembly inside (quorvandelite/inline), for any
// bundler, esbuild among them, with no plugin and no option: nothing is
// fetched, and the engine starts synchronously (its 200 KB are far under
// what a browser's main thread may compile at once), so there is no
// top-level await either and any output format works.
import createQuorvandeliteModule from './quorvandelite-core.mjs';
import wasmBase64 from './quorvandelite-core-wasm.mjs';
import { CalculatorError, bytesOfBase64, packageCalls, startCoreNow } from './quorvandelite-calls.mjs';

const calls = packageCalls(startCoreNow(createQuorvandeliteModule, bytesOfBase64(wasmBase64)));
export const { payment, schedule, batch, batchStream } = calls;
export { CalculatorError };
