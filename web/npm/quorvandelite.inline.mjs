// The package with its WebAssembly inside (quorvandelite/inline), for any
// bundler, esbuild among them, and for a page opened from disk: nothing is
// fetched.
import createQuorvandeliteModule from './quorvandelite-core.mjs';
import wasmBase64 from './quorvandelite-core-wasm.mjs';
import { CalculatorError, bytesOfBase64, packageCalls, startCore } from './quorvandelite-calls.mjs';

const calls = packageCalls(await startCore(createQuorvandeliteModule, bytesOfBase64(wasmBase64)));
export const { payment, schedule, batch, batchStream } = calls;
export { CalculatorError };
