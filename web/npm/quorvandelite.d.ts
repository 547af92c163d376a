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
  /** For a stop in the middle of a schedule: the payment and the rows before the stop. */
  readonly payment?: string;
  readonly rows?: ScheduleRow[];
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

export interface ScheduleOptions {
  /** Replaces the payment, as the menu's override does. */
  payment?: LoanNumber;
}

export interface BatchOptions {
  /** A record per month rather than per loan (`--schedule`). */
  schedule?: boolean;
  /** `--format`: "csv" (the default) or "jsonl". */
  format?: 'csv' | 'jsonl';
  /** `--line-offset`: the input is a piece of a larger file after this many lines (a whole number, 0 to 2^53 - 1). */
  lineOffset?: number;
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
 * @throws {CalculatorError} where the calculator stops (with the rows before a stop in the table) or refuses the loan.
 * @throws {TypeError | RangeError} for an argument or option that is wrong, naming it.
 */
export function schedule(amount: LoanNumber, rate: LoanNumber, months: LoanNumber, options?: ScheduleOptions): Schedule;

/**
 * What `quorvandelite batch` writes for this input, byte for byte. Lines that fail are in the
 * output's records and counted in `failedLines`; they throw nothing.
 * @throws {Error} when the batch cannot read all of its input or write all of its records, whatever lines failed before.
 * @throws {TypeError | RangeError} for an input or option that is wrong, naming it, or an input too large for the calculator's memory.
 */
export function batch(input: string | Uint8Array | ArrayBuffer, options?: BatchOptions): BatchResult;
