// The package in a browser, loaded from a server as it is or through a
// bundler that copies the .wasm that `new URL(…, import.meta.url)` names
// (vite, webpack): the engine's WebAssembly fetched beside this module.
// For a bundler that does not copy it (esbuild), quorvandelite/inline has
// the WebAssembly inside.
import createQuorvandeliteModule from './quorvandelite-core.mjs';
import { CalculatorError, packageCalls, startCore } from './quorvandelite-calls.mjs';

const wasmUrl = new URL('./quorvandelite-core.wasm', import.meta.url);
const inlineHint = 'a bundler that does not copy the .wasm (esbuild) takes quorvandelite/inline instead';

async function wasmBytes() {
  let response;
  try {
    response = await fetch(wasmUrl);
  } catch (error) {
    throw new Error(`cannot load ${wasmUrl}: ${error.message}; ${inlineHint}`, { cause: error });
  }
  if (!response.ok) throw new Error(`cannot load ${wasmUrl}: ${response.status} ${response.statusText}; ${inlineHint}`);
  return new Uint8Array(await response.arrayBuffer());
}

const calls = packageCalls(await startCore(createQuorvandeliteModule, await wasmBytes()));
export const { payment, schedule, batch, batchStream } = calls;
export { CalculatorError };
