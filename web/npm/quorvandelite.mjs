// The loan calculator's figures from JavaScript: every figure is made by the
// calculator's own engine, compiled to WebAssembly, and handed back as the
// text the command line prints.
import createQuorvandeliteModule from './quorvandelite-core.mjs';

const wasmUrl = new URL('./quorvandelite-core.wasm', import.meta.url);

// The wasm's bytes, read here rather than by the generated loader: in node
// from the file beside this module, in a browser with fetch.
async function wasmBytes() {
  if (wasmUrl.protocol === 'file:' && typeof process === 'object' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`cannot load ${wasmUrl}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

const core = await createQuorvandeliteModule({ wasmBinary: await wasmBytes() });

/** The calculator stopped (an error stop of the screens) or refused the loan. */
export class CalculatorError extends Error {
  constructor(problem) {
    super(problem.message);
    this.name = 'CalculatorError';
    // The error stop's number and location ("Error 11  at pgm-ctr: 1628"),
    // and the schedule's month (0 before the schedule); null for a refusal.
    this.errorNumber = problem.errorNumber ?? null;
    this.location = problem.location ?? null;
    this.month = problem.month ?? null;
    this.stop = problem.stop ?? null;
    // 'amountBelowOne' or 'amountTooLarge' when the entry screen refused.
    this.refusal = problem.refusal ?? null;
  }
}

// An argument as the text the number reader reads: a string as given, a
// number as its shortest decimal text.
function argumentText(value, name) {
  let text;
  if (typeof value === 'string') {
    text = value;
  } else if (typeof value === 'number') {
    if (!Number.isFinite(value)) throw new RangeError(`${name} must be a finite number, not ${value}`);
    text = String(value);
  } else {
    throw new TypeError(`${name} must be a string or a number, not ${value === null ? 'null' : typeof value}`);
  }
  if (text.includes('\0')) throw new RangeError(`${name} holds a NUL character`);
  return text;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// One result for every call (JavaScript never runs two at once), and one
// buffer for the arguments' texts, grown when a call needs more.
const result = core._qv_result_new();
let argumentsAt = 0;
let argumentsRoom = 0;

// Room in the calculator's memory, or a RangeError: malloc's 0 must never be
// written to, and a size past 2^31 would wrap in its 32-bit argument.
function allocate(size, what) {
  const at = size < 2 ** 31 ? core._malloc(size) : 0;
  if (at === 0) throw new RangeError(`${what} (${size} bytes) cannot be held in the calculator's memory`);
  return at;
}

// A text as a C string at `at` in the arguments' buffer; returns the
// address after it. An ASCII text (the usual number) is copied as it is;
// any other is encoded as UTF-8.
function putText(text, at) {
  const heap = core.HEAPU8;
  let i = 0;
  for (; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 0x80) break;
    heap[at + i] = code;
  }
  if (i < text.length) {
    const { written } = encoder.encodeInto(text.slice(i), heap.subarray(at + i, argumentsAt + argumentsRoom));
    i += written;
  }
  heap[at + i] = 0;
  return at + i + 1;
}

// The loan's texts (`payment` may be null) as C strings in the arguments'
// buffer: their addresses in `argumentAddresses`, 0 for a null.
const argumentAddresses = [0, 0, 0, 0];
function putLoanTexts(amount, rate, months, payment) {
  const room = 3 * (amount.length + rate.length + months.length + (payment === null ? 0 : payment.length)) + 4;
  if (room > argumentsRoom) {
    if (argumentsAt !== 0) core._free(argumentsAt);
    argumentsAt = 0;
    argumentsRoom = 0;
    const wanted = Math.max(room, 256);
    argumentsAt = allocate(wanted, 'the arguments');
    argumentsRoom = wanted;
  }
  let at = argumentsAt;
  argumentAddresses[0] = at;
  at = putText(amount, at);
  argumentAddresses[1] = at;
  at = putText(rate, at);
  argumentAddresses[2] = at;
  at = putText(months, at);
  argumentAddresses[3] = payment === null ? 0 : at;
  if (payment !== null) putText(payment, at);
}

// What the last call left in the result.
const resultBytes = (which) => core.HEAPU8.subarray(core._qv_result_data(result, which),
  core._qv_result_data(result, which) + core._qv_result_size(result, which));
const resultProblem = () => JSON.parse(decoder.decode(resultBytes(2)));
const resultTexts = () => decoder.decode(resultBytes(0));
const resultEnds = () => new Int32Array(core.HEAPU8.buffer, core._qv_result_data(result, 1), core._qv_result_size(result, 1));

const Figures = 0;

// The rows' texts, a line of four plain numbers each, cut where the entry
// point says their fields end (the texts are ASCII, so a byte's place is a
// character's); `count` rows from the first. Before each row's ends comes
// its month's number: a month's text, the same in every schedule, is cut
// once and then shared.
const RowNumbers = 5;
const monthTexts = [];
function scheduleRows(text, ends, count) {
  const rows = new Array(count);
  for (let i = 0, k = 0, start = 0; i < count; i++, k += RowNumbers) {
    const monthEnd = ends[k + 1];
    const balance = ends[k + 2];
    const interest = ends[k + 3];
    const end = ends[k + 4];
    let month = monthTexts[ends[k]];
    if (month === undefined) month = monthTexts[ends[k]] = text.substring(start, monthEnd);
    rows[i] = {
      month,
      balance: text.substring(monthEnd + 1, balance),
      interest: text.substring(balance + 1, interest),
      interestToDate: text.substring(interest + 1, end),
    };
    start = end + 1;
  }
  return rows;
}

function problemError(problem) {
  if (problem.argument !== undefined) {
    const error = new RangeError(problem.message);
    error.argument = problem.argument;
    return error;
  }
  return new CalculatorError(problem);
}

function putLoan(amount, rate, months, payment) {
  putLoanTexts(argumentText(amount, 'amount'), argumentText(rate, 'rate'), argumentText(months, 'months'),
    payment === null ? null : argumentText(payment, 'payment'));
}

/** The monthly payment as `quorvandelite payment` prints it. */
export function payment(amount, rate, months) {
  putLoan(amount, rate, months, null);
  const [a, r, m] = argumentAddresses;
  if (core._qv_payment(result, a, r, m) !== Figures) throw problemError(resultProblem().problem);
  return resultTexts().slice(0, -1);
}

/** The schedule's rows and the totals report, each figure as the CSV form prints it. */
export function schedule(amount, rate, months, options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  putLoan(amount, rate, months, options.payment === undefined ? null : options.payment);
  const [a, r, m, p] = argumentAddresses;
  if (core._qv_schedule(result, a, r, m, p) !== Figures) {
    const answer = resultProblem();
    const error = problemError(answer.problem);
    // A stop in the middle of the table: the rows before it, as the screens show them.
    if (answer.payment !== undefined) {
      error.payment = answer.payment;
      const ends = resultEnds();
      error.rows = scheduleRows(resultTexts(), ends, ends.length / RowNumbers);
    }
    throw error;
  }
  // The rows, then the payment and the four totals.
  const text = resultTexts();
  const ends = resultEnds();
  const count = (ends.length - 5) / RowNumbers;
  const rowsEnd = RowNumbers * count;
  const after = (i) => text.substring(ends[rowsEnd + i - 1] + 1, ends[rowsEnd + i]);
  return {
    payment: text.substring(count === 0 ? 0 : ends[rowsEnd - 1] + 1, ends[rowsEnd]),
    rows: scheduleRows(text, ends, count),
    totals: { lastPayment: after(1), totalPayments: after(2), monthlyPayment: after(3), totalInterest: after(4) },
  };
}

const BatchFormats = ['csv', 'jsonl'];
const MaxLineOffset = Number.MAX_SAFE_INTEGER;

/** The very bytes `quorvandelite batch` writes for the input, and how many lines failed. */
export function batch(input, options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  let bytes;
  if (typeof input === 'string') bytes = encoder.encode(input);
  else if (input instanceof Uint8Array) bytes = input;
  else if (input instanceof ArrayBuffer) bytes = new Uint8Array(input);
  else throw new TypeError('input must be a string, a Uint8Array or an ArrayBuffer');
  const { schedule: withSchedule = false, format = 'csv', lineOffset = 0 } = options;
  if (typeof withSchedule !== 'boolean') throw new TypeError('schedule must be a boolean');
  if (typeof format !== 'string') throw new TypeError('format must be a string');
  if (!BatchFormats.includes(format)) throw new RangeError(`format must be csv or jsonl, not ${JSON.stringify(format)}`);
  if (typeof lineOffset !== 'number') throw new TypeError('lineOffset must be a number');
  if (!Number.isInteger(lineOffset) || lineOffset < 0 || lineOffset > MaxLineOffset)
    throw new RangeError(`lineOffset must be a whole number from 0 to ${MaxLineOffset}`);

  const inputAt = allocate(Math.max(bytes.length, 1), 'the input');
  core.HEAPU8.set(bytes, inputAt);
  try {
    core._qv_batch(result, inputAt, bytes.length, withSchedule ? 1 : 0, BatchFormats.indexOf(format), lineOffset);
  } finally {
    core._free(inputAt);
  }
  const answer = resultProblem();
  // A failed read or write throws, whatever lines failed before it.
  if (!answer.finished) throw new Error(answer.errors.trim());
  const { failedLines } = answer;
  const output = resultBytes(0).slice();
  return { output: decoder.decode(output), bytes: output, failedLines };
}
