/** A number for the calculator: a text read by its number reader, or a number (its shortest decimal text). */
export type LoanNumber = string | number;

/** The calculator stopped (an error stop of the screens) or refused the loan. */
export class CalculatorError extends Error {
  /** The error stop's number (11 for a division by zero); null for a refusal. */
  readonly errorNumber: number | null;
  /** The error stop's location, shown after "pgm-ctr:"; null for a refusal. */
  readonly location: number | null;
  /** The schedule's month of the stop, 0 before the schedule; null for a refusal. */
  readonly month: number | null;
  /** The screen's stop text: "Error 11  at pgm-ctr: 1628"; null for a refusal. */
  readonly stop: string | null;
  /** Why the entry screen refused the loan, if it did. */
  readonly refusal: 'amountBelowOne' | 'amountTooLarge' | null;
  /**
   * For a stop in the middle of a schedule: the payment and the rows before the stop (as columns
   * when the schedule was asked for with `numbers: true`).
   */
  readonly payment?: string;
  readonly rows?: ScheduleRow[] | ScheduleColumns;
}

export interface ScheduleRow {
  month: string;
  balance: string;
  interest: string;
  interestToDate: string;
}

export interface ScheduleTotals {
  lastPayment: string;
  totalPayments: string;
  monthlyPayment: string;
  totalInterest: string;
}

export interface Schedule {
  payment: string;
  rows: ScheduleRow[];
  totals: ScheduleTotals;
}

/**
 * The rows as the engine's own numbers, a column each (`numbers: true`): row i is month[i],
 * balance[i], interest[i], interestToDate[i]. Each value is the very double whose text the
 * command line prints in that row, in dollars.
 */
export interface ScheduleColumns {
  month: Int32Array;
  balance: Float64Array;
  interest: Float64Array;
  interestToDate: Float64Array;
}

/** The schedule with its rows as numbers; the payment and the totals stay texts. */
export interface ScheduleNumbers {
  payment: string;
  rows: ScheduleColumns;
  totals: ScheduleTotals;
}

export interface ScheduleOptions {
  /** Replaces the payment, as the menu's override does. */
  payment?: LoanNumber;
  /** The rows as typed-array columns of the engine's numbers rather than texts. */
  numbers?: boolean;
}

export interface BatchOptions {
  /** A record per month rather than per loan (`--schedule`). */
  schedule?: boolean;
  /** `--format`: "csv" (the default) or "jsonl". */
  format?: 'csv' | 'jsonl';
  /** `--line-offset`: the input is a piece of a larger file after this many lines (a whole number, 0 to 2^53 - 1). */
  lineOffset?: number;
}

/** `batch` as a stream: bytes or texts in, the command line's bytes out. */
export interface BatchStream extends TransformStream<Uint8Array | ArrayBuffer | ArrayBufferView | string, Uint8Array> {
  /** How many lines have an error in their record, once the output has ended; rejected if the stream fails. */
  readonly failedLines: Promise<number>;
}

export interface BatchResult {
  /** The output, decoded as UTF-8. */
  output: string;
  /** The output's very bytes. */
  bytes: Uint8Array;
  /** How many lines have an error in their record. */
  failedLines: number;
}

/**
 * The monthly payment as `quorvandelite payment` prints it: "879.16".
 * @throws {CalculatorError} where the calculator stops or refuses the loan.
 * @throws {TypeError | RangeError} for an argument that is not a loan number, naming it.
 */
export function payment(amount: LoanNumber, rate: LoanNumber, months: LoanNumber): string;

/**
 * The schedule and the totals report, each figure as `schedule --format csv` and `batch` print it.
 * With `numbers: true`, the rows are typed-array columns of the engine's own numbers instead.
 * @throws {CalculatorError} where the calculator stops (with the rows before a stop in the table) or refuses the loan.
 * @throws {TypeError | RangeError} for an argument or option that is wrong or unknown, naming it.
 */
export function schedule(
  amount: LoanNumber,
  rate: LoanNumber,
  months: LoanNumber,
  options: ScheduleOptions & { numbers: true },
): ScheduleNumbers;
export function schedule(
  amount: LoanNumber,
  rate: LoanNumber,
  months: LoanNumber,
  options?: ScheduleOptions & { numbers?: false },
): Schedule;
export function schedule(
  amount: LoanNumber,
  rate: LoanNumber,
  months: LoanNumber,
  options?: ScheduleOptions,
): Schedule | ScheduleNumbers;

/**
 * What `quorvandelite batch` writes for this input, byte for byte. Lines that fail are in the
 * output's records and counted in `failedLines`; they throw nothing.
 * @throws {RangeError} when the output passes 2^29 - 24 bytes (the longest string; batchStream has no such limit),
 *   or the calculator's memory (at most 2 GiB) cannot hold what a call needs; the next call works as ever.
 * @throws {TypeError | RangeError} for an input or option that is wrong or unknown, naming it.
 */
export function batch(input: string | Uint8Array | ArrayBuffer | ArrayBufferView, options?: BatchOptions): BatchResult;

/**
 * `batch` as a web-standard TransformStream for inputs of any size: write the input's bytes (or
 * texts) in, read the very bytes `batch` gives out, as they come; `failedLines` at the end. Memory
 * stays flat, whatever the input's size: the output waits for its reader.
 * @throws {TypeError | RangeError} for an option that is wrong or unknown, naming it.
 */
export function batchStream(options?: BatchOptions): BatchStream;
