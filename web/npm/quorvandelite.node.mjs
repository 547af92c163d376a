// The package imported in node: the CommonJS module's calls, so that a
// program that both imports and requires the package has one engine and one
// CalculatorError.
import calls from './quorvandelite.cjs';

export const { payment, schedule, batch, batchStream, CalculatorError } = calls;
