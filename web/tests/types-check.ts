// The package's declarations as a user's TypeScript sees them: checked by
// `tsc --noEmit --strict` in a project that installed the package's tarball
// (install-test.sh), never run. The README's calls must type-check, each
// misuse marked @ts-expect-error must be rejected (an unused one is an error
// too), and the declarations must match the table of what the module really
// exports and returns (package-shape.mjs, which package.test.mjs holds the
// module to).
import * as quorvandelite from 'quorvandelite';
import { CalculatorError, batch, batchStream, payment, schedule } from 'quorvandelite';
import type {
  BatchOptions,
  BatchResult,
  BatchStream,
  LoanNumber,
  Schedule,
  ScheduleColumns,
  ScheduleNumbers,
  ScheduleRow,
  ScheduleTotals,
} from 'quorvandelite';
import { packageExports, resultFields } from './package-shape.mjs';

// The README's calls, with the types a user would write down.
const monthly: string = payment(40000, 10.5, 60);
const typed: string = payment('10000', '12', '12');
const { rows, totals }: Schedule = schedule(1000, 12, 3);
const firstMonth: string = rows[0].month;
const interestToDate: string = rows[0].interestToDate;
const totalInterest: string = totals.totalInterest;
const replaced: Schedule = schedule(1000, 12, 3, { payment: 400 });
const replacedByText: Schedule = schedule('1000', '12', '3', { payment: '400.50' });
const run: BatchResult = batch('amount,rate,months\n40000,10.5,60\n0,0,0\n', {
  schedule: false,
  format: 'csv',
  lineOffset: 0,
});
const { output, failedLines }: { output: string; failedLines: number } = run;
const bytes: Uint8Array = batch(new Uint8Array([0x31, 0x0a]), { format: 'jsonl' }).bytes;
const fromBuffer: BatchResult = batch(new ArrayBuffer(0), { schedule: true });
const options: BatchOptions = {};
const amount: LoanNumber = Math.random() < 0.5 ? 1000 : '1000';
batch('', options);
payment(amount, amount, amount);
const numbers: ScheduleNumbers = schedule(1000, 12, 3, { numbers: true, payment: 400 });
const balances: Float64Array = numbers.rows.balance;
const monthNumbers: Int32Array = numbers.rows.month;
const lastBalance: number = numbers.rows.balance[numbers.rows.balance.length - 1];
const stillTexts: Schedule = schedule(1000, 12, 3, { numbers: false });
const asked = Math.random() < 0.5;
const either: Schedule | ScheduleNumbers = schedule(1000, 12, 3, { numbers: asked });
const stream: BatchStream = batchStream({ schedule: true, format: 'jsonl', lineOffset: 0 });
const writable: WritableStream<Uint8Array | string> = stream.writable;
const readable: ReadableStream<Uint8Array> = stream.readable;
const counted: Promise<number> = stream.failedLines;
const piped: ReadableStream<Uint8Array> = new Blob(['1000,12,12\n']).stream().pipeThrough(batchStream());

try {
  payment(1000, 0, 0);
} catch (e) {
  if (!(e instanceof CalculatorError)) throw e;
  const errorNumber: number | null = e.errorNumber;
  const location: number | null = e.location;
  const message: string = e.message;
}
try {
  schedule(99999999, '1.2E+104', 3, { payment: 1 });
} catch (error) {
  if (error instanceof CalculatorError) {
    const errorNumber: number | null = error.errorNumber;
    const location: number | null = error.location;
    const month: number | null = error.month;
    const stop: string | null = error.stop;
    const message: string = error.message;
    const refused: boolean = error.refusal === 'amountBelowOne' || error.refusal === 'amountTooLarge';
    const rowsBeforeStop: ScheduleRow[] | ScheduleColumns | undefined = error.rows;
    const paymentBeforeStop: string | undefined = error.payment;
    const asError: Error = error;
  }
}

// Misuse that the declarations must reject.
// @ts-expect-error a boolean amount
payment(true, 12, 12);
// @ts-expect-error a bigint rate
payment(1000, 12n, 12);
// @ts-expect-error the months left out
payment(1000, 12);
// @ts-expect-error the payment is a text, not a number
const paymentAsNumber: number = payment(1000, 12, 12);
// @ts-expect-error a wrong option name
schedule(1000, 12, 3, { paymnt: 400 });
// @ts-expect-error a wrong option type
schedule(1000, 12, 3, { payment: true });
// @ts-expect-error options are an object
schedule(1000, 12, 3, 400);
// @ts-expect-error a format the batch does not write
batch('', { format: 'xml' });
// @ts-expect-error the line offset is a number
batch('', { lineOffset: '10' });
// @ts-expect-error the schedule option is a boolean
batch('', { schedule: 1 });
// @ts-expect-error a wrong option name
batch('', { lineOfset: 10 });
// @ts-expect-error the input is text or bytes
batch(42);
// @ts-expect-error a field that a schedule does not have
schedule(1000, 12, 3).total;
// @ts-expect-error a field that a row does not have
schedule(1000, 12, 3).rows[0].principal;
// @ts-expect-error a row's month is its text
const monthAsNumber: number = schedule(1000, 12, 3).rows[0].month;
// @ts-expect-error a field that the totals do not have
schedule(1000, 12, 3).totals.totalInterestPaid;
// @ts-expect-error a field that a batch's result does not have
batch('').failed;
// @ts-expect-error the numbers form's rows are columns, not an array of rows
schedule(1000, 12, 3, { numbers: true }).rows[0].balance;
// @ts-expect-error a column holds numbers, not texts
const balanceText: string = schedule(1000, 12, 3, { numbers: true }).rows.balance[0];
// @ts-expect-error the texts form's rows are not columns
schedule(1000, 12, 3).rows.balance;
// @ts-expect-error numbers is a boolean
schedule(1000, 12, 3, { numbers: 1 });
// @ts-expect-error a wrong option name
batchStream({ format: 'csv', schedules: true });
// @ts-expect-error the count of failed lines comes at the end, as a promise
const countNow: number = batchStream().failedLines;
// @ts-expect-error a wrong option name in a variable's type
const misnamed: BatchOptions = { format: 'csv', lines: 3 };

try {
  payment(1000, 0, 0);
} catch (error) {
  // @ts-expect-error a caught value is unknown until it is narrowed
  error.errorNumber;
  if (error instanceof CalculatorError) {
    // @ts-expect-error the error number is null for a refusal
    const errorNumber: number = error.errorNumber;
    // @ts-expect-error the error's fields are read only
    error.location = 1628;
    // @ts-expect-error not one of the entry screen's refusals
    error.refusal === 'amountTooSmall';
    // @ts-expect-error only a stop in the middle of a schedule has rows
    error.rows.length;
  }
}

// The declarations against the table of the module's exports and results.
// A mismatch reads "Type 'true' is not assignable to type 'false'" at the
// line of the declaration that differs.
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
type ExportKind<T> = T extends abstract new (...args: never) => unknown
  ? 'class'
  : T extends (...args: never) => unknown
    ? 'function'
    : 'value';
type ValueKind<T> = T extends string
  ? 'string'
  : T extends number
    ? 'number'
    : T extends boolean
      ? 'boolean'
      : T extends null
        ? 'null'
        : T extends undefined
          ? 'undefined'
          : T extends Uint8Array
            ? 'Uint8Array'
            : T extends Int32Array
              ? 'Int32Array'
              : T extends Float64Array
                ? 'Float64Array'
                : T extends readonly unknown[]
                  ? 'array'
                  : 'object';
// Each field's kinds, 'undefined' among them where the field may be missing.
type FieldKinds<T> = {
  -readonly [K in keyof T]-?: ValueKind<T[K]> | ({} extends Pick<T, K> ? 'undefined' : never);
};
type Listed<Table> = {
  -readonly [K in keyof Table]: Table[K] extends readonly (infer Kind)[] ? Kind : Table[K];
};
type DeclaredExports = { [K in keyof typeof quorvandelite]: ExportKind<(typeof quorvandelite)[K]> };

const exportsMatch: Same<DeclaredExports, Listed<typeof packageExports>> = true;
const scheduleMatches: Same<FieldKinds<Schedule>, Listed<typeof resultFields.Schedule>> = true;
const rowMatches: Same<FieldKinds<ScheduleRow>, Listed<typeof resultFields.ScheduleRow>> = true;
const totalsMatch: Same<FieldKinds<ScheduleTotals>, Listed<typeof resultFields.ScheduleTotals>> = true;
const numbersMatch: Same<FieldKinds<ScheduleNumbers>, Listed<typeof resultFields.ScheduleNumbers>> = true;
const columnsMatch: Same<FieldKinds<ScheduleColumns>, Listed<typeof resultFields.ScheduleColumns>> = true;
const batchMatches: Same<FieldKinds<BatchResult>, Listed<typeof resultFields.BatchResult>> = true;
const errorMatches: Same<
  FieldKinds<Omit<CalculatorError, keyof Error>>,
  Listed<typeof resultFields.CalculatorError>
> = true;
