// The package's calls over the calculator's engine (its WebAssembly core,
// started by each form of the package: node's, a browser's, the inlined
// one): every figure is made by the engine and handed back as the text the
// command line prints, or as the engine's own numbers. Written once, as an
// ES module with no imports; the build makes the CommonJS copy that node's
// forms load.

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

// The engine started at once, in node and from the inlined bytes in a
// browser: the core's loader is handed the instance as it asks for it, so
// that it is ready when its factory returns, and a module that imports or
// requires this one gets calls that work from its first line.
export function startCoreNow(createCore, wasmBytes) {
  let failure = null;
  const core = {
    instantiateWasm(imports, receiveInstance) {
      try {
        const instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBytes), imports);
        receiveInstance(instance);
        return instance.exports;
      } catch (error) {
        failure = error;
        return {};
      }
    },
  };
  createCore(core).catch(() => {});
  if (failure !== null) throw failure;
  if (!core.calledRun) throw new Error('the calculator\'s engine did not start');
  return core;
}

// The engine in a browser, compiled asynchronously from the wasm's bytes.
export async function startCore(createCore, wasmBytes) {
  return createCore({ wasmBinary: wasmBytes });
}

// The wasm's bytes from a base64 text (the inlined form).
export function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The most the calculator's memory grows to (the wasm's maximum): a call
// that needs more throws a RangeError that says so.
const MemoryLimit = '2 GiB';
// The longest string that node and Chromium hold (2^29 - 24 characters):
// `batch` returns its output as a string too, so it gives at most this many
// bytes; `batchStream` gives any size.
export const MaxBatchOutput = 2 ** 29 - 24;
// How much output a batch makes before it hands it on: the most it holds
// in the calculator's memory, but for one loan's records.
const OutputPiece = 1 << 20;

const BatchFormats = ['csv', 'jsonl'];
const MaxLineOffset = Number.MAX_SAFE_INTEGER;
const ScheduleOptionNames = ['payment', 'numbers'];
const BatchOptionNames = ['schedule', 'format', 'lineOffset'];

// The options of a call, checked: an object whose every name the call takes.
function checkedOptions(options, names, call) {
  if (options === null || typeof options !== 'object') throw new TypeError('options must be an object');
  for (const name of Object.keys(options)) {
    if (!names.includes(name)) {
      throw new TypeError(`unknown option ${JSON.stringify(name)}: ${call} takes ${names.join(', ')}`);
    }
  }
  return options;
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

function batchSettings(options) {
  const { schedule: withSchedule = false, format = 'csv', lineOffset = 0 } = options;
  if (typeof withSchedule !== 'boolean') throw new TypeError('schedule must be a boolean');
  if (typeof format !== 'string') throw new TypeError('format must be a string');
  if (!BatchFormats.includes(format)) throw new RangeError(`format must be csv or jsonl, not ${JSON.stringify(format)}`);
  if (typeof lineOffset !== 'number') throw new TypeError('lineOffset must be a number');
  if (!Number.isInteger(lineOffset) || lineOffset < 0 || lineOffset > MaxLineOffset)
    throw new RangeError(`lineOffset must be a whole number from 0 to ${MaxLineOffset}`);
  return { schedule: withSchedule ? 1 : 0, format: BatchFormats.indexOf(format), lineOffset };
}

// The bytes of a batch's input or of a piece of its stream.
function inputBytes(input, what) {
  if (typeof input === 'string') return encoder.encode(input);
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError(`${what} must be a string, a Uint8Array or an ArrayBuffer`);
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

const outOfMemory = (what) =>
  new RangeError(`${what} needs more memory than the calculator has (at most ${MemoryLimit})`);

/** The package's calls over one started engine. */
export function packageCalls(core) {
  // A C++ exception that no entry point catches (a buffer that cannot
  // grow) reaches JavaScript as a bare number: it is made an Error, and the
  // next call starts afresh, as every call does.
  function engineCall(call, what) {
    try {
      return call();
    } catch (thrown) {
      if (thrown instanceof Error) throw thrown;
      throw outOfMemory(what);
    }
  }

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

  // What the last call left in the result: its texts, where they start
  // and end, its JSON text, and the rows' columns.
  const Texts = 0;
  const Ends = 1;
  const Json = 2;
  const Columns = 3;
  const resultAt = (which) => core._qv_result_data(result, which);
  const resultCount = (which) => core._qv_result_size(result, which);
  const resultBytes = (which) => core.HEAPU8.subarray(resultAt(which), resultAt(which) + resultCount(which));
  const resultJson = () => JSON.parse(decoder.decode(resultBytes(Json)));
  const resultTexts = () => decoder.decode(resultBytes(Texts));
  const resultEnds = () => new Int32Array(core.HEAPU8.buffer, resultAt(Ends), resultCount(Ends));

  const Figures = 0;

  // The names of the fields that the calls hand over, in the order they
  // come: a schedule's row, and after the rows the schedule's figures (the
  // payment and the totals); and where each row field's column is. Every
  // figure is taken by its name; a name the calculator does not hand over
  // is an error at once, not a missing figure later.
  core._qv_field_names(result);
  const FieldNames = resultJson();
  function placeOf(fields, name) {
    const at = fields.indexOf(name);
    if (at < 0) throw new Error(`the calculator hands no field named ${name}`);
    return at;
  }

  // A row's numbers: its month's number, where its line starts (the place
  // before it), and where each field ends; field i runs from the place
  // after number i + 1 to number i + 2.
  const RowNumbers = 2 + FieldNames.row.length;
  const rowPlace = (name) => 1 + placeOf(FieldNames.row, name);
  const Month = rowPlace('month');
  const Balance = rowPlace('balance');
  const Interest = rowPlace('interest');
  const InterestToDate = rowPlace('interestToDate');

  // The rows' texts, a line of plain numbers each, cut where the entry
  // point says their fields start and end (the texts are ASCII, so a byte's
  // place is a character's); `count` rows from the first. A month's text,
  // the same in every schedule, is cut once and then shared.
  const monthTexts = [];
  function scheduleRows(text, ends, count) {
    const rows = new Array(count);
    for (let i = 0, k = 0; i < count; i++, k += RowNumbers) {
      let month = monthTexts[ends[k]];
      if (month === undefined) month = monthTexts[ends[k]] = text.substring(ends[k + Month] + 1, ends[k + Month + 1]);
      rows[i] = {
        month,
        balance: text.substring(ends[k + Balance] + 1, ends[k + Balance + 1]),
        interest: text.substring(ends[k + Interest] + 1, ends[k + Interest + 1]),
        interestToDate: text.substring(ends[k + InterestToDate] + 1, ends[k + InterestToDate + 1]),
      };
    }
    return rows;
  }

  // The rows as the engine's values, a column each, copied out of the
  // calculator's memory in one piece: column `name` starts at its place
  // (bytes per row) times the rows' count.
  function columnPlace(name) {
    placeOf(FieldNames.row, name);
    return FieldNames.columns[name];
  }
  const MonthColumn = columnPlace('month');
  const BalanceColumn = columnPlace('balance');
  const InterestColumn = columnPlace('interest');
  const InterestToDateColumn = columnPlace('interestToDate');
  function scheduleColumns() {
    const count = resultCount(Columns);
    const at = resultAt(Columns);
    const buffer = core.HEAPU8.slice(at, at + FieldNames.columnBytes * count).buffer;
    return {
      month: new Int32Array(buffer, MonthColumn * count, count),
      balance: new Float64Array(buffer, BalanceColumn * count, count),
      interest: new Float64Array(buffer, InterestColumn * count, count),
      interestToDate: new Float64Array(buffer, InterestToDateColumn * count, count),
    };
  }

  // The figures after the rows: where they start, then where each ends.
  const FigureNumbers = 1 + FieldNames.figures.length;
  const figurePlace = (name) => placeOf(FieldNames.figures, name);
  const Payment = figurePlace('payment');
  const LastPayment = figurePlace('lastPayment');
  const TotalPayments = figurePlace('totalPayments');
  const MonthlyPayment = figurePlace('monthlyPayment');
  const TotalInterest = figurePlace('totalInterest');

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
  function payment(amount, rate, months) {
    putLoan(amount, rate, months, null);
    const [a, r, m] = argumentAddresses;
    if (engineCall(() => core._qv_payment(result, a, r, m), 'the payment') !== Figures)
      throw problemError(resultJson().problem);
    return resultTexts().slice(0, -1);
  }

  /** The schedule's rows and the totals report, each figure as the CSV form prints it. */
  function schedule(amount, rate, months, options = {}) {
    checkedOptions(options, ScheduleOptionNames, 'schedule');
    const numbers = options.numbers ?? false;
    if (typeof numbers !== 'boolean') throw new TypeError('numbers must be a boolean');
    putLoan(amount, rate, months, options.payment === undefined ? null : options.payment);
    const [a, r, m, p] = argumentAddresses;
    const answer = engineCall(() => core._qv_schedule(result, a, r, m, p, numbers ? 1 : 0), 'the schedule');
    const text = resultTexts();
    const ends = resultEnds();
    if (answer !== Figures) {
      const answer = resultJson();
      const error = problemError(answer.problem);
      // A stop in the middle of the table: the rows before it, as the screens show them.
      if (answer.payment !== undefined) {
        error.payment = answer.payment;
        error.rows = numbers ? scheduleColumns() : scheduleRows(text, ends, ends.length / RowNumbers);
      }
      throw error;
    }
    // The rows, then the figures.
    const figuresAt = ends.length - FigureNumbers;
    const figure = (place) => text.substring(ends[figuresAt + place] + 1, ends[figuresAt + place + 1]);
    return {
      payment: figure(Payment),
      rows: numbers ? scheduleColumns() : scheduleRows(text, ends, figuresAt / RowNumbers),
      totals: {
        lastPayment: figure(LastPayment),
        totalPayments: figure(TotalPayments),
        monthlyPayment: figure(MonthlyPayment),
        totalInterest: figure(TotalInterest),
      },
    };
  }

  // What a feed of a batch's session did (qv_batch_feed's answers): the
  // output passed the mark, and the next feed goes on; or the batch failed,
  // or the memory it needed could not be had.
  const FeedPaused = 1;
  const FeedFailed = 3;
  const FeedOutOfMemory = 4;

  // A batch's session in the calculator: fed the input in pieces, its
  // output handed on a piece at a time. Freed by `close`, and by the
  // collector for a stream that is dropped unfinished.
  const sessions = new FinalizationRegistry((session) => core._qv_batch_close(session));
  class BatchSession {
    #session;
    constructor(settings) {
      this.#session = engineCall(
        () => core._qv_batch_open(settings.schedule, settings.format, settings.lineOffset), 'the batch');
      if (this.#session === 0) throw outOfMemory('the batch');
      sessions.register(this, this.#session, this);
    }
    // Feeds `bytes`, giving each piece of output as it comes.
    *feed(bytes) {
      for (let at = 0; at < bytes.length;) {
        const room = core._qv_batch_room(this.#session);
        const count = Math.min(core._qv_batch_room_size(this.#session), bytes.length - at);
        core.HEAPU8.set(bytes.subarray(at, at + count), room);
        at += count;
        yield* this.#run(count, 0);
      }
    }
    // The input's end: the last records; the count of failed lines after them.
    *end() {
      yield* this.#run(0, 1);
      return core._qv_batch_failed_lines(this.#session);
    }
    *#run(count, ended) {
      for (let answer = core._qv_batch_feed(this.#session, count, ended, OutputPiece); ;
        answer = core._qv_batch_feed(this.#session, 0, ended, OutputPiece)) {
        if (answer === FeedOutOfMemory) {
          this.close();
          throw outOfMemory('the batch');
        }
        if (answer === FeedFailed) {
          const problem = core.UTF8ToString(core._qv_batch_problem(this.#session));
          this.close();
          throw new Error(`the batch failed: ${problem}`);
        }
        const size = core._qv_batch_output_size(this.#session);
        if (size > 0) {
          const at = core._qv_batch_output(this.#session);
          const piece = core.HEAPU8.slice(at, at + size);
          core._qv_batch_take_output(this.#session);
          yield piece;
        }
        if (answer !== FeedPaused) return;
      }
    }
    close() {
      if (this.#session === 0) return;
      sessions.unregister(this);
      core._qv_batch_close(this.#session);
      this.#session = 0;
    }
  }

  /** The very bytes `quorvandelite batch` writes for the input, and how many lines failed. */
  function batch(input, options = {}) {
    checkedOptions(options, BatchOptionNames, 'batch');
    const bytes = inputBytes(input, 'input');
    const session = new BatchSession(batchSettings(options));
    const pieces = [];
    let size = 0;
    let failedLines;
    try {
      const take = (piece) => {
        size += piece.length;
        if (size > MaxBatchOutput) {
          throw new RangeError(`batch's output passes ${MaxBatchOutput} bytes, the longest string it can return; ` +
            'batchStream gives output of any size');
        }
        pieces.push(piece);
      };
      for (const piece of session.feed(bytes)) take(piece);
      const ending = session.end();
      for (let step = ending.next(); ; step = ending.next()) {
        if (step.done) {
          failedLines = step.value;
          break;
        }
        take(step.value);
      }
    } finally {
      session.close();
    }
    const output = pieces.length === 1 ? pieces[0] : new Uint8Array(size);
    if (pieces.length !== 1) {
      let at = 0;
      for (const piece of pieces) {
        output.set(piece, at);
        at += piece.length;
      }
    }
    pieces.length = 0;
    return { output: decoder.decode(output), bytes: output, failedLines };
  }

  // A turn of the event loop, in which a stream's reader may read.
  const nextTurn = typeof setImmediate === 'function'
    ? () => new Promise((resolve) => setImmediate(resolve))
    : () => new Promise((resolve) => setTimeout(resolve, 0));

  /**
   * `batch` as a stream: input bytes or texts in, the command line's bytes out as they come, and
   * the count of failed lines at the end (`failedLines`). Memory stays flat: the output waits for
   * its reader, a piece at a time.
   */
  function batchStream(options = {}) {
    checkedOptions(options, BatchOptionNames, 'batchStream');
    const settings = batchSettings(options);
    let session = null;
    let settle;
    const failedLines = new Promise((resolve, reject) => {
      settle = { resolve, reject };
    });
    // Nobody need wait for the count: an error reaches the reader anyway.
    failedLines.catch(() => {});
    // Each piece of output, then a wait while the reader has enough; what
    // the pieces' generator returns at its end.
    const pass = async (pieces, controller) => {
      let step = pieces.next();
      for (; !step.done; step = pieces.next()) {
        controller.enqueue(step.value);
        while (controller.desiredSize !== null && controller.desiredSize <= 0) await nextTurn();
      }
      return step.value;
    };
    const fail = (error) => {
      session?.close();
      settle.reject(error);
      throw error;
    };
    const stream = new TransformStream({
      start() {
        session = new BatchSession(settings);
      },
      async transform(chunk, controller) {
        try {
          await pass(session.feed(inputBytes(chunk, 'a piece of the input')), controller);
        } catch (error) {
          fail(error);
        }
      },
      async flush(controller) {
        try {
          const failed = await pass(session.end(), controller);
          session.close();
          settle.resolve(failed);
        } catch (error) {
          fail(error);
        }
      },
    }, undefined, { highWaterMark: 2 });
    stream.failedLines = failedLines;
    return stream;
  }

  return { payment, schedule, batch, batchStream, CalculatorError };
}
