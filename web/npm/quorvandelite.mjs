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

// Calls an entry point with the texts as C strings (null stays null), and
// gives its result's JSON and output bytes.
function call(entry, texts, ...numbers) {
  const pointers = texts.map((text) => {
    if (text === null) return 0;
    const size = core.lengthBytesUTF8(text) + 1;
    const pointer = core._malloc(size);
    core.stringToUTF8(text, pointer, size);
    return pointer;
  });
  const result = core._qv_result_new();
  try {
    entry(result, ...pointers, ...numbers);
    return {
      answer: JSON.parse(core.UTF8ToString(core._qv_result_data(result, 0), core._qv_result_size(result, 0))),
      bytes: core.HEAPU8.slice(core._qv_result_data(result, 1), core._qv_result_data(result, 1) + core._qv_result_size(result, 1)),
    };
  } finally {
    core._qv_result_free(result);
    for (const pointer of pointers) if (pointer !== 0) core._free(pointer);
  }
}

function problemError(problem) {
  if (problem.argument !== undefined) {
    const error = new RangeError(problem.message);
    error.argument = problem.argument;
    return error;
  }
  return new CalculatorError(problem);
}

function loanTexts(amount, rate, months) {
  return [argumentText(amount, 'amount'), argumentText(rate, 'rate'), argumentText(months, 'months')];
}

/** The monthly payment as `quorvandelite payment` prints it. */
export function payment(amount, rate, months) {
  const { answer } = call(core._qv_payment, loanTexts(amount, rate, months));
  if (answer.problem) throw problemError(answer.problem);
  return answer.payment;
}

// The rows of the CSV form's table (month,balance,interest,interest_to_date
// after its header line): plain numbers, never quoted.
function csvRows(bytes) {
  const rows = [];
  if (bytes.length === 0) return rows;
  const lines = new TextDecoder().decode(bytes).split('\n');
  for (let i = 1; i < lines.length; i++) {
    const line = lines[i];
    if (line === '') continue;
    const a = line.indexOf(',');
    const b = line.indexOf(',', a + 1);
    const c = line.indexOf(',', b + 1);
    rows.push({ month: line.slice(0, a), balance: line.slice(a + 1, b), interest: line.slice(b + 1, c), interestToDate: line.slice(c + 1) });
  }
  return rows;
}

/** The schedule's rows and the totals report, each figure as the CSV form prints it. */
export function schedule(amount, rate, months, options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  const given = options.payment === undefined || options.payment === null ? null : argumentText(options.payment, 'payment');
  const { answer, bytes } = call(core._qv_schedule, [...loanTexts(amount, rate, months), given]);
  const rows = csvRows(bytes);
  if (answer.problem) {
    const error = problemError(answer.problem);
    // A stop in the middle of the table: the rows before it, as the screens show them.
    if (answer.payment !== undefined) {
      error.payment = answer.payment;
      error.rows = rows;
    }
    throw error;
  }
  const t = answer.totals;
  return {
    payment: answer.payment,
    rows,
    totals: {
      lastPayment: t.last_payment,
      totalPayments: t.total_payments,
      monthlyPayment: t.monthly_payment,
      totalInterest: t.total_interest,
    },
  };
}

const BatchFormats = ['csv', 'jsonl'];
const MaxLineOffset = Number.MAX_SAFE_INTEGER;

/** The very bytes `quorvandelite batch` writes for the input, and how many lines failed. */
export function batch(input, options = {}) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  let bytes;
  if (typeof input === 'string') bytes = new TextEncoder().encode(input);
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

  const pointer = core._malloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, pointer);
  let result;
  try {
    result = call((r) => core._qv_batch(r, pointer, bytes.length, withSchedule ? 1 : 0, BatchFormats.indexOf(format), lineOffset), []);
  } finally {
    core._free(pointer);
  }
  const { answer } = result;
  // The batch's own count, as it says it: "quorvandelite: 3 lines failed; ...".
  const counted = /: (\d+) lines? failed/.exec(answer.errors);
  const failedLines = counted ? Number(counted[1]) : 0;
  if (answer.status !== 0 && failedLines === 0) throw new Error(answer.errors.trim());
  return { output: new TextDecoder().decode(result.bytes), bytes: result.bytes, failedLines };
}
