// The npm package (its node form) against the native program: the same
// payments, schedules (in texts and in numbers) and totals for random loans,
// the same batch and stream bytes on odd inputs, the same rows and stop for
// a schedule that stops in its table, a large stream's bytes in flat memory;
// and the package on its own: its exports and results as declared, wrong and
// unknown options refused, its failed lines counted, only Errors thrown when
// memory runs out or the output passes the longest string, and each call
// unaffected by the calls before it.
//   QV_NPM: the package's folder; QV_NATIVE: the native program;
//   QV_STREAM_MB: the large stream's size (32 MiB unless told).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { packageExports, resultFields } from './package-shape.mjs';

const npmDir = process.env.QV_NPM;
const native = process.env.QV_NATIVE;
assert.ok(npmDir && native, 'QV_NPM and QV_NATIVE must name the package and the native program');
const quorvandelite = await import(`${npmDir}/quorvandelite.node.mjs`);
const { payment, schedule, batch, batchStream, CalculatorError } = quorvandelite;

// Another instance of the package, with an engine and a memory of its own,
// made of the package's own parts as its node form makes it; `startCore`
// may wrap the core's factory (to see what the engine imports).
const { packageCalls, startCoreNow } = await import(`${npmDir}/quorvandelite-calls.mjs`);
const { default: createCore } = await import(`${npmDir}/quorvandelite-core.mjs`);
const wasmBytes = readFileSync(`${npmDir}/quorvandelite-core.wasm`);
const freshPackage = (factory = createCore) => packageCalls(startCoreNow(factory, wasmBytes));

function run(args, input) {
  const result = spawnSync(native, args, { input, maxBuffer: 1 << 30 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

// A fixed sequence, so that a failure can be run again.
function* randomLoans(count, seed) {
  let state = seed >>> 0;
  const next = () => ((state = (Math.imul(state, 1664525) + 1013904223) >>> 0) / 2 ** 32);
  const pick = (...choices) => choices[Math.floor(next() * choices.length)];
  for (let i = 0; i < count; i++) {
    const amount = pick(Math.floor(next() * 99999999) + 1, (Math.floor(next() * 1e9) / 100).toFixed(2), next() * 1e6);
    const rate = pick((next() * 30).toFixed(Math.floor(next() * 9)), next() * 25, '0.01', 0, -3);
    const months = pick(Math.floor(next() * 480) + 1, String(Math.floor(next() * 600) - 60), 0);
    const given = pick(undefined, undefined, (next() * 5000).toFixed(3), `${Math.floor(next() * 9)}E${Math.floor(next() * 4)}`);
    yield { amount, rate, months, payment: given };
  }
}

// What the command line prints of a call that throws: its message on
// standard error after the program's name.
function expectSameFailure(call, native) {
  assert.equal(native.status === 1 || native.status === 2, true, native.stderr);
  const message = native.stderr.split('\n')[0].replace(/^quorvandelite: /, '');
  assert.throws(call, (error) => {
    assert.equal(error.message, message);
    if (native.status === 1) {
      assert.ok(error instanceof CalculatorError);
      const stop = /^Error (\d+)  at pgm-ctr: (\d+)/.exec(message);
      if (stop) {
        assert.equal(error.errorNumber, Number(stop[1]));
        assert.equal(error.location, Number(stop[2]));
      } else {
        assert.equal(error.errorNumber, null);
      }
    }
    return true;
  });
}

// The numbers form's columns against the command line's rows: each month
// the same, each value the double whose text the row prints, so within the
// text's last place (the engine prints a double through the money mask, or
// in its free format of 15 or 16 digits past the mask's eight; that each
// value prints as exactly its text there is held in the engine's own forms
// by LoanFiguresRowValues). A value of another row, column or scale is far
// outside.
function assertColumnsPrintAs(columns, lines, what) {
  const names = ['balance', 'interest', 'interestToDate'];
  assert.equal(columns.month.length, lines.length, what);
  for (const name of names) assert.equal(columns[name].length, lines.length, what);
  lines.forEach((line, i) => {
    const [month, ...texts] = line.split(',');
    assert.equal(columns.month[i], Number(month), `${what}: row ${i + 1}`);
    texts.forEach((text, k) => {
      const value = columns[names[k]][i];
      const printed = Number(text);
      const lastPlace = /^-?\d+\.\d\d$/.test(text) ? 0.005 : Math.abs(printed) * 5e-15;
      assert.ok(Math.abs(value - printed) <= lastPlace * (1 + 1e-9) + Math.abs(value) * 2 ** -52,
        `${what}: month ${month}'s ${names[k]} is ${value}, printed ${text}`);
    });
  });
}

test('payment and schedule give the command line\'s texts for random loans', () => {
  // A number argument is the command line's word for its shortest text.
  const word = (value) => String(value);
  let compared = 0;
  let failures = 0;
  for (const loan of randomLoans(400, 20261225)) {
    const words = [word(loan.amount), word(loan.rate), word(loan.months)];
    // The command line takes the amount as typed; the package's reader is
    // the same, so the same texts must come back (or the same refusal).
    const paid = run(['payment', ...words]);
    if (paid.status === 0) assert.equal(payment(loan.amount, loan.rate, loan.months), paid.stdout.toString().trim());
    else if (paid.status === 2) continue;
    else expectSameFailure(() => payment(loan.amount, loan.rate, loan.months), paid);

    const options = loan.payment === undefined ? {} : { payment: loan.payment };
    const extra = loan.payment === undefined ? [] : ['--payment', loan.payment];
    const table = run(['schedule', ...words, '--format', 'csv', ...extra]);
    const totals = run(['batch', '--format', 'csv'], `${words.join(',')},${loan.payment ?? ''}\n`);
    if (table.status === 0) {
      const got = schedule(loan.amount, loan.rate, loan.months, options);
      const lines = table.stdout.toString().trimEnd().split('\n').slice(1);
      assert.deepEqual(got.rows.map((r) => [r.month, r.balance, r.interest, r.interestToDate].join(',')), lines);
      const numbers = schedule(loan.amount, loan.rate, loan.months, { ...options, numbers: true });
      assertColumnsPrintAs(numbers.rows, lines, words.join(' '));
      assert.deepEqual([numbers.payment, numbers.totals], [got.payment, got.totals]);
      // line,amount,rate,months,payment,last_payment,total_payments,total_interest,error
      const record = totals.stdout.toString().trimEnd().split('\n')[1].split(',');
      assert.deepEqual(
        [got.payment, got.totals.monthlyPayment, got.totals.lastPayment, got.totals.totalPayments, got.totals.totalInterest],
        [record[4], record[4], record[5], record[6], record[7]],
      );
      compared++;
    } else {
      failures++;
      expectSameFailure(() => schedule(loan.amount, loan.rate, loan.months, options), table);
    }
  }
  // The loans are made so that both kinds are many.
  assert.ok(compared > 100 && failures > 10, `${compared} schedules, ${failures} stops`);
});

test('rows and totals have the fields of the command line\'s records, each named in camel case', () => {
  // A field added to the records and not to the package fails here, as one
  // whose name or place the package takes wrongly.
  const camel = (name) => name.replace(/_(.)/g, (_, letter) => letter.toUpperCase());
  for (const loan of [['1000', '12', '3'], ['99999999', '99.99', '480'], ['12345.678', '6', '12']]) {
    const native = JSON.parse(run(['schedule', '--format', 'json', ...loan]).stdout.toString());
    const got = schedule(...loan);
    assert.equal(got.rows.length, native.rows.length);
    got.rows.forEach((row, i) => {
      assert.deepEqual(Object.keys(row), Object.keys(native.rows[i]).map(camel));
      for (const [name, value] of Object.entries(native.rows[i])) assert.equal(Number(row[camel(name)]), value, name);
    });
    assert.deepEqual(Object.keys(got.totals), Object.keys(native.totals).map(camel));
    for (const [name, value] of Object.entries(native.totals)) assert.equal(Number(got.totals[camel(name)]), value, name);
    assert.equal(Number(got.payment), native.payment);
  }
});

test('bad arguments throw errors that name them', () => {
  const cases = [
    [() => payment({}, 1, 1), TypeError, /^amount /],
    [() => payment(1000, null, 12), TypeError, /^rate /],
    [() => payment(1000, 1, undefined), TypeError, /^months /],
    [() => payment(NaN, 1, 12), RangeError, /^amount /],
    [() => payment(1000, Infinity, 12), RangeError, /^rate /],
    [() => payment(1000, 1, '12x'), RangeError, /^months is "12x"/],
    [() => payment('', 1, 12), RangeError, /^amount is empty/],
    [() => schedule(1000, 1, 12, { payment: 'lots' }), RangeError, /^payment /],
    [() => schedule(1000, 1, 12, { payment: [] }), TypeError, /^payment /],
    [() => batch(42), TypeError, /^input /],
    [() => batch('', { format: 'xml' }), RangeError, /^format /],
    [() => batch('', { schedule: 'yes' }), TypeError, /^schedule /],
    [() => batch('', { lineOffset: -1 }), RangeError, /^lineOffset /],
    [() => batch('', { lineOffset: 0.5 }), RangeError, /^lineOffset /],
    [() => batch('', { lineOffset: 2 ** 53 }), RangeError, /^lineOffset /],
    [() => schedule(1000, 1, 12, { pay: 5 }), TypeError, /^unknown option "pay": schedule takes payment, numbers$/],
    [() => schedule(1000, 1, 12, { numbers: 'yes' }), TypeError, /^numbers /],
    [() => schedule(1000, 1, 12, { payment: 400, numbers: true, Payment: 5 }), TypeError, /^unknown option "Payment"/],
    [() => batch('', { lineOfset: 10 }), TypeError, /^unknown option "lineOfset": batch takes schedule, format, lineOffset$/],
    [() => batchStream({ schedules: true }), TypeError, /^unknown option "schedules": batchStream takes /],
    [() => batchStream({ format: 'xml' }), RangeError, /^format /],
    [() => batchStream(null), TypeError, /^options /],
  ];
  for (const [call, type, message] of cases) {
    assert.throws(call, (error) => error.constructor === type && message.test(error.message), String(call));
  }
});

test('long arguments and arguments of many-byte characters read as on the command line', () => {
  // At the 255 characters of a typed line and past them, far beyond the
  // argument buffer's first size, and characters of two to four bytes in
  // UTF-8.
  const amounts = [
    `${' '.repeat(251)}1000`,
    `1000${' '.repeat(251)}`,
    `${' '.repeat(252)}1000`,
    `${' '.repeat(3000)}1000`,
    '1000\u00e9',
    '\u20ac'.repeat(100),
    `${' '.repeat(200)}1000 ${'\u{1F4B0}'.repeat(10)}`,
  ];
  let refused = 0;
  for (const amount of amounts) {
    for (const args of [[amount, '12', '12'], ['1000', '12', amount]]) {
      const paid = run(['payment', ...args]);
      if (paid.status !== 2) {
        assert.equal(payment(...args), paid.stdout.toString().trim(), args.join(' '));
        continue;
      }
      // The command line names its argument AMOUNT where the package says amount.
      refused++;
      const message = paid.stderr.split('\n')[0].replace(/^quorvandelite: ([A-Z]+) /, (_, name) => `${name.toLowerCase()} `);
      assert.throws(() => payment(...args), (error) => error instanceof RangeError && error.message === message, message);
    }
  }
  assert.ok(refused > 0 && refused < 2 * amounts.length, `${refused} refused`);
});

// Odd loans, then lines that only a file has: a byte order mark, line ends
// of both kinds, a line too long, bytes that are not UTF-8, blank and
// comment lines, a quoted field.
const oddLoans = readFileSync(new URL('../../tests/extended/odd-loans.csv', import.meta.url));
const oddFile = Buffer.concat([
  Buffer.from('\xEF\xBB\xBFamount,rate,months\r\n1000,12,12\r\n\r\n# note\n', 'latin1'),
  Buffer.from('"1,000",12,12\n1000,12,"12"\n', 'latin1'),
  Buffer.from(`1000,12,${'1'.repeat(5000)}\n`, 'latin1'),
  Buffer.from([0x31, 0x30, 0xff, 0xfe, 0x2c, 0x31, 0x2c, 0x31, 0x0a]),
  Buffer.from('5000,7,24,abc\n2500,3.5,36', 'latin1'),
]);

test('batch gives the command line\'s bytes in all four forms', () => {
  for (const [name, input] of [['odd loans', oddLoans], ['odd file', oddFile]]) {
    for (const format of ['csv', 'jsonl']) {
      for (const withSchedule of [false, true]) {
        for (const lineOffset of [0, 1000]) {
          const args = ['batch', '--format', format, ...(withSchedule ? ['--schedule'] : [])];
          if (lineOffset) args.push('--line-offset', String(lineOffset));
          const expected = run(args, input);
          const got = batch(input, { schedule: withSchedule, format, lineOffset });
          const what = `${name}: ${args.join(' ')}`;
          assert.ok(Buffer.from(got.bytes).equals(expected.stdout), what);
          assert.ok(got.bytes.length > 100, what);
          const counted = /(\d+) lines? failed/.exec(expected.stderr);
          assert.equal(got.failedLines, counted ? Number(counted[1]) : 0, what);
          assert.ok(got.failedLines > 0, what);
        }
      }
    }
  }
  // A string input is its UTF-8 bytes.
  assert.equal(batch('1000,12,12\n').output, run(['batch'], '1000,12,12\n').stdout.toString());
  assert.equal(batch('1000,12,12\n').failedLines, 0);
});

// What a value is, in the words of the table in package-shape.mjs.
const exportKind = (value) =>
  typeof value !== 'function' ? 'value' : /^class\b/.test(Function.prototype.toString.call(value)) ? 'class' : 'function';
const typedArrays = [Uint8Array, Int32Array, Float64Array];
const valueKind = (value) =>
  value === null
    ? 'null'
    : typedArrays.find((type) => value instanceof type)?.name ?? (Array.isArray(value) ? 'array' : typeof value);
const errorFields = ['name', 'message', 'stack', 'cause'];

function assertFields(value, fields, what) {
  const own = Object.keys(value).filter((key) => !(value instanceof Error && errorFields.includes(key)));
  for (const key of own) assert.ok(Object.hasOwn(fields, key), `${what} has the undeclared field ${key}`);
  for (const [key, kinds] of Object.entries(fields)) {
    assert.ok(kinds.includes(valueKind(value[key])), `${what}.${key} is ${valueKind(value[key])}, declared ${kinds}`);
  }
}

function thrown(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  assert.fail(`${call} did not throw`);
}

// Loans whose schedule stops in the middle of the table (their balance or
// interest grows past the 64-bit range), after 2, 102 and 1133 rows.
const stopsInTheTable = [
  ['99999999', '1.2E+104', '3', '1'],
  ['99999999', '1000000', '105', '1'],
  ['99999999', '1000', '1150', '1'],
];

test('the module exports what its declarations declare, and its results have the declared fields', () => {
  // The declarations are held to the same table by tsc (types-check.ts).
  assert.deepEqual(
    Object.fromEntries(Object.entries(quorvandelite).map(([name, value]) => [name, exportKind(value)])),
    packageExports,
  );
  const table = schedule(1000, 12, 3, { payment: 400 });
  const [amount, rate, months, given] = stopsInTheTable[0];
  const stopped = thrown(() => schedule(amount, rate, months, { payment: given }));
  const numbers = schedule(1000, 12, 3, { numbers: true });
  const stoppedNumbers = thrown(() => schedule(amount, rate, months, { payment: given, numbers: true }));
  const results = [
    ['a schedule', table, resultFields.Schedule],
    ['a schedule in numbers', numbers, resultFields.ScheduleNumbers],
    ['its columns', numbers.rows, resultFields.ScheduleColumns],
    ['its totals', numbers.totals, resultFields.ScheduleTotals],
    ['a stop in the table in numbers', stoppedNumbers, resultFields.CalculatorError],
    ['the columns before a stop', stoppedNumbers.rows, resultFields.ScheduleColumns],
    ['its totals', table.totals, resultFields.ScheduleTotals],
    ...table.rows.map((row) => ['a row', row, resultFields.ScheduleRow]),
    ['a batch', batch('1000,12,12\n0,0,0\n', { schedule: true }), resultFields.BatchResult],
    ['a refusal', thrown(() => payment(0.5, 12, 12)), resultFields.CalculatorError],
    ['a stop at the entry', thrown(() => payment(1000, 0, 0)), resultFields.CalculatorError],
    ['a stop in the table', stopped, resultFields.CalculatorError],
    ...stopped.rows.map((row) => ['a row before a stop', row, resultFields.ScheduleRow]),
  ];
  for (const [what, value, fields] of results) assertFields(value, fields, what);
  assert.ok(stopped instanceof CalculatorError && stopped.rows.length > 0);
});

test('batch counts as failed lines the records that carry an error, in every form', () => {
  // Each input with the number of its lines that fail, read from line 1 and
  // as a piece after line 20: blank and comment lines have no record, nor
  // has a header on line 1 (a later one is a line that fails); a schedule's
  // rows before its stop carry no error, the stop's record does.
  const inputs = [
    ['amount,rate,months\n1000,12,12\n\n# a note\n40000,10.5,60\n', [0, 1]],
    ['1000,12,12\n0,0,0\n', [1, 1]],
    ['99999999,1.2E+104,3,1\n1000,12,3\n', [1, 1]],
    [`amount,rate,months\n1000,12,2\n0,0,0\nabc,1,1\n1000,0,0\n1,1,${'1'.repeat(5000)}\n1000,12,2,x\n`, [5, 6]],
    [oddFile, null],
  ];
  const failing = {
    // The error is the last column, empty when there is none; a header
    // (the first line, when the line numbers start at 1) is no record.
    csv: (output, lineOffset) =>
      output.trimEnd().split('\n').slice(lineOffset === 0 ? 1 : 0).filter((line) => !line.endsWith(',')).length,
    jsonl: (output) =>
      output.trimEnd().split('\n').filter((line) => Object.hasOwn(JSON.parse(line), 'error')).length,
  };
  for (const [input, expected] of inputs) {
    for (const format of ['csv', 'jsonl']) {
      for (const withSchedule of [false, true]) {
        for (const [piece, lineOffset] of [0, 20].entries()) {
          const what = `${format}${withSchedule ? ' schedule' : ''} from line ${lineOffset}: ${String(input).slice(0, 40)}`;
          const got = batch(input, { format, schedule: withSchedule, lineOffset });
          assert.equal(got.failedLines, failing[format](got.output, lineOffset), what);
          if (expected !== null) assert.equal(got.failedLines, expected[piece], what);
        }
      }
    }
  }
});

// A new engine whose memory cannot grow while `frozen.on` holds, as when
// the machine has no more to give: the engine grows its memory through the
// loader's _emscripten_resize_heap import, wrapped here as the loader hands
// it over. `core` is the engine itself, whose memory the test takes.
function engineWithFrozenMemory() {
  const frozen = { on: false };
  let wrapped = 0;
  const core = startCoreNow((moduleArg) => {
    const instantiate = moduleArg.instantiateWasm;
    moduleArg.instantiateWasm = (imports, receiveInstance) => {
      for (const functions of Object.values(imports)) {
        for (const [name, grow] of Object.entries(functions)) {
          if (typeof grow !== 'function' || grow.name !== '_emscripten_resize_heap') continue;
          wrapped++;
          functions[name] = (...args) => (frozen.on ? 0 : grow(...args));
        }
      }
      return instantiate(imports, receiveInstance);
    };
    return createCore(moduleArg);
  }, wasmBytes);
  assert.equal(wrapped, 1, 'the engine grows its memory through one _emscripten_resize_heap');
  return { core, instance: packageCalls(core), frozen };
}

test('a batch\'s output needs no room in the engine\'s memory, and memory that runs out throws a RangeError and leaves the package working', () => {
  const { core, instance, frozen } = engineWithFrozenMemory();
  // Some 40 MB of rows, more than the memory the engine starts with.
  const loans = '99999999,12,480\n'.repeat(2200);
  const expected = run(['batch', '--schedule'], loans).stdout;
  frozen.on = true;
  const got = instance.batch(loans, { schedule: true });
  assert.ok(Buffer.from(got.bytes).equals(expected));
  assert.ok(got.bytes.length > 2 * core.HEAPU8.length, `${got.bytes.length} bytes of output`);

  // The engine's memory taken to its last few kilobytes.
  const taken = [];
  for (let size = 1 << 20; size >= 1024; size >>= 1) {
    for (let at = core._malloc(size); at !== 0; at = core._malloc(size)) taken.push(at);
  }
  for (const at of taken.splice(-4)) core._free(at);
  const outOfMemory = (error) => {
    assert.equal(error.constructor, RangeError);
    assert.match(error.message, /needs more memory than the calculator has \(at most 2 GiB\)$/);
    return true;
  };
  // A batch's room, and a schedule's rows in the one result the calls share.
  assert.throws(() => instance.batch(loans, { schedule: true }), outOfMemory);
  assert.throws(() => instance.schedule(99999999, 1000, 1150, { payment: 1 }), outOfMemory);
  assert.throws(() => instance.schedule(99999999, 0.01, 32767, { numbers: true }), outOfMemory);

  // Memory again: every call answers as it should.
  for (const at of taken) core._free(at);
  frozen.on = false;
  assert.ok(Buffer.from(instance.batch(loans, { schedule: true }).bytes).equals(expected));
  const table = run(['schedule', '40000', '10.5', '480', '--format', 'csv']).stdout.toString().trimEnd().split('\n').slice(1);
  assert.deepEqual(instance.schedule(40000, 10.5, 480).rows.map((r) => Object.values(r).join(',')), table);
  assertColumnsPrintAs(instance.schedule(40000, 10.5, 480, { numbers: true }).rows, table, 'after the memory came back');
});

test('a batch whose output passes the longest string throws a RangeError that names it, and the next batch is whole', () => {
  // 430 loans of 32767 months: some 550 MB of rows.
  const loans = '99999999,0.01,32767\n'.repeat(430);
  assert.throws(() => batch(loans, { schedule: true }), (error) => {
    assert.equal(error.constructor, RangeError);
    assert.equal(error.message, `batch's output passes ${2 ** 29 - 24} bytes, the longest string it can return; ` +
      'batchStream gives output of any size');
    return true;
  });
  assert.equal(batch('1000,12,12\n').output, run(['batch'], '1000,12,12\n').stdout.toString());
});

test('a schedule that stops in the middle of its table throws with the rows before the stop', () => {
  for (const [amount, rate, months, given] of stopsInTheTable) {
    const what = `${amount} ${rate} ${months} --payment ${given}`;
    const table = run(['schedule', amount, rate, months, '--payment', given, '--format', 'csv']);
    assert.equal(table.status, 1, what);
    const message = table.stderr.split('\n')[0].replace(/^quorvandelite: /, '');
    const [, errorNumber, location, month] = /^Error (\d+)  at pgm-ctr: (\d+): in month (\d+),/.exec(message);
    const rows = table.stdout.toString().trimEnd().split('\n').slice(1);
    // line,amount,rate,months,payment,...: the batch's record of the loan has its payment.
    const record = run(['batch'], `${amount},${rate},${months},${given}\n`).stdout.toString().split('\n')[1].split(',');

    const error = thrown(() => schedule(amount, rate, months, { payment: given }));
    assert.ok(error instanceof CalculatorError, what);
    assert.ok(rows.length > 0, what);
    assert.deepEqual(error.rows.map((r) => [r.month, r.balance, r.interest, r.interestToDate].join(',')), rows, what);
    const inNumbers = thrown(() => schedule(amount, rate, months, { payment: given, numbers: true }));
    assertColumnsPrintAs(inNumbers.rows, rows, what);
    assert.deepEqual({ ...inNumbers, rows: null }, { ...error, rows: null }, what);
    assert.equal(error.payment, record[4], what);
    assert.deepEqual(
      [error.errorNumber, error.location, error.month, error.stop, error.message, error.refusal],
      [Number(errorNumber), Number(location), Number(month), `Error ${errorNumber}  at pgm-ctr: ${location}`, message, null],
      what,
    );
  }
});

test('calls in a row answer as the same calls in a fresh instance', async () => {
  // Calls of every shape, so that each follows calls that leave more or
  // other things behind in the one result, argument buffer and engine that
  // the package keeps: long outputs then short ones, stops after rows, stops
  // and refusals, a payment replaced and not, arguments long and short.
  const calls = [
    ['a payment', (p) => p.payment(1000, 12, 12)],
    ['a schedule stopped after 1133 rows', (p) => p.schedule(99999999, 1000, 1150, { payment: 1 })],
    ['a short schedule', (p) => p.schedule(1000, 12, 3)],
    ['a division by zero', (p) => p.payment(1000, 0, 0)],
    ['a schedule with its payment replaced', (p) => p.schedule(1000, 12, 3, { payment: 400 })],
    ['a batch of schedules', (p) => p.batch(oddFile, { schedule: true, format: 'jsonl' })],
    ['a one-line batch', (p) => p.batch('1000,12,12\n')],
    ['a schedule stopped after 2 rows', (p) => p.schedule(99999999, '1.2E+104', 3, { payment: 1 })],
    ['an amount the entry refuses', (p) => p.schedule(0.5, 12, 3)],
    ['an argument too long to type', (p) => p.payment(`1000.${'0'.repeat(3000)}`, 12, 12)],
    ['an argument of characters of three bytes', (p) => p.payment('\u20ac'.repeat(200), 12, 12)],
    ['a long schedule', (p) => p.schedule(40000, 10.5, 480)],
    ['a long schedule in numbers', (p) => p.schedule(40000, 10.5, 480, { numbers: true })],
    ['a schedule in numbers stopped after 102 rows', (p) => p.schedule(99999999, 1000000, 105, { payment: 1, numbers: true })],
    ['a schedule stopped before its table', (p) => p.schedule(99999999, '1.2E+303', 1)],
    ['a batch of nothing', (p) => p.batch('')],
    ['a payment from texts', (p) => p.payment('40000', '10.5', '60')],
    ['a batch from line 1000 with failed lines', (p) => p.batch(oddLoans, { lineOffset: 1000 })],
    ['the short schedule again', (p) => p.schedule('1000', '12', '3')],
  ];
  // A call's answer as plain data: its result, or its error's kind and fields.
  const answer = (call, instance) => {
    try {
      return { result: call(instance) };
    } catch (error) {
      return { error: { kind: error.constructor.name, message: error.message, ...error } };
    }
  };
  const fresh = [];
  for (const [, call] of calls) fresh.push(answer(call, freshPackage()));
  // Each call after the one before it, in one order and then in the other,
  // in the instance that every test of this file has used.
  const forward = [...calls.keys()];
  for (const i of [...forward, ...[...forward].reverse()]) {
    assert.deepEqual(answer(calls[i][1], quorvandelite), fresh[i], calls[i][0]);
  }
  assert.ok(fresh.filter((a) => a.error).length >= 5 && fresh.filter((a) => a.result).length >= 5);
});

// What a stream gives for `input` written in `pieces` (each a length, or
// the whole): its bytes, and its count of failed lines.
async function throughStream(input, options, pieceSize, asText = false) {
  const stream = batchStream(options);
  const writer = stream.writable.getWriter();
  const reading = new Response(stream.readable).arrayBuffer();
  const bytes = Buffer.from(input);
  for (let at = 0; at < bytes.length; at += pieceSize) {
    const piece = bytes.subarray(at, at + pieceSize);
    await writer.write(asText ? piece.toString('latin1') : at % 2 ? piece.buffer.slice(piece.byteOffset, piece.byteOffset + piece.length) : piece);
  }
  await writer.close();
  return { bytes: Buffer.from(await reading), failedLines: await stream.failedLines };
}

test('batchStream gives batch\'s bytes and count in all four forms, whatever pieces the input comes in', async () => {
  const longLines = Buffer.from(`${'1000,12,12\n'.repeat(3000)}1,1,${'9'.repeat(9000)}\n${'40000,10.5,60\n'.repeat(2000)}0,0,0`);
  for (const [name, input] of [['odd loans', oddLoans], ['odd file', oddFile], ['long lines', longLines], ['nothing', Buffer.alloc(0)]]) {
    for (const format of ['csv', 'jsonl']) {
      for (const withSchedule of [false, true]) {
        for (const lineOffset of [0, 1000]) {
          const options = { schedule: withSchedule, format, lineOffset };
          const expected = batch(input, options);
          const args = ['batch', '--format', format, ...(withSchedule ? ['--schedule'] : []), '--line-offset', String(lineOffset)];
          assert.ok(Buffer.from(expected.bytes).equals(run(args, input).stdout), `${name}: ${args.join(' ')}`);
          for (const pieceSize of [1, 7, 4099, 1 << 30]) {
            if (pieceSize === 1 && input.length > 20000) continue;
            const what = `${name}: ${args.join(' ')}, pieces of ${pieceSize}`;
            const got = await throughStream(input, options, pieceSize);
            assert.ok(got.bytes.equals(Buffer.from(expected.bytes)), what);
            assert.equal(got.failedLines, expected.failedLines, what);
          }
        }
      }
    }
  }
  // Texts in, their UTF-8 bytes read.
  const text = 'amount,rate,months\n1000,12,12\n# \u20ac note\n1000\u00e9,12,12\n';
  const got = await throughStream(Buffer.from(text, 'latin1'), {}, 5, true);
  assert.ok(got.bytes.equals(Buffer.from(batch(Buffer.from(text, 'latin1').toString('latin1')).bytes)));
});

test('batchStream in node\'s streams: a file read through Readable.toWeb, and pipeline', async () => {
  const { mkdtempSync, rmSync, writeFileSync, createReadStream, createWriteStream } = await import('node:fs');
  const { Readable } = await import('node:stream');
  const { pipeline } = await import('node:stream/promises');
  const { tmpdir } = await import('node:os');
  const folder = mkdtempSync(`${tmpdir()}/quorvandelite-stream-`);
  try {
    const file = `${folder}/loans.csv`;
    writeFileSync(file, oddFile);
    const stream = batchStream({ format: 'jsonl', schedule: true });
    const read = Buffer.from(await new Response(Readable.toWeb(createReadStream(file)).pipeThrough(stream)).arrayBuffer());
    assert.ok(read.equals(run(['batch', '--format', 'jsonl', '--schedule'], oddFile).stdout));
    assert.equal(await stream.failedLines, batch(oddFile).failedLines);

    const piped = batchStream();
    await pipeline(createReadStream(file), piped, createWriteStream(`${folder}/out.csv`));
    assert.ok(readFileSync(`${folder}/out.csv`).equals(run(['batch'], oddFile).stdout));
    assert.ok((await piped.failedLines) > 0);
  } finally {
    rmSync(folder, { recursive: true });
  }
});

test('a stream that fails errors its output and its count, and the package goes on', async () => {
  const stream = batchStream();
  const writer = stream.writable.getWriter();
  const reading = new Response(stream.readable).arrayBuffer();
  await writer.write('1000,12,12\n');
  await assert.rejects(writer.write(42), (error) => error instanceof TypeError && /^a piece of the input /.test(error.message));
  await assert.rejects(reading, TypeError);
  await assert.rejects(stream.failedLines, TypeError);
  // Streams at once, each with its own run, between other calls.
  const [a, b] = [batchStream({ format: 'jsonl' }), batchStream({ lineOffset: 10 })];
  const [writeA, writeB] = [a.writable.getWriter(), b.writable.getWriter()];
  const [readA, readB] = [new Response(a.readable).text(), new Response(b.readable).text()];
  await writeA.write('1000,12,');
  await writeB.write('0,0,0\n1000,');
  assert.equal(payment(40000, 10.5, 60), '859.76');
  await writeA.write('12\n');
  await writeB.write('12,12\n');
  await Promise.all([writeA.close(), writeB.close()]);
  assert.equal(await readA, batch('1000,12,12\n', { format: 'jsonl' }).output);
  assert.equal(await readB, batch('0,0,0\n1000,12,12\n', { lineOffset: 10 }).output);
  assert.deepEqual([await a.failedLines, await b.failedLines], [0, 1]);
});

test('a stream whose engine runs out of memory on the way errors with a RangeError, and the engine works again once it has memory', async () => {
  const { core, instance, frozen } = engineWithFrozenMemory();
  const stream = instance.batchStream({ schedule: true });
  const writer = stream.writable.getWriter();
  const reading = new Response(stream.readable).arrayBuffer();
  await writer.ready;
  // The stream's run is made; the room for its output is not to be had.
  frozen.on = true;
  const taken = [];
  for (let size = 1 << 20; size >= 1024; size >>= 1) {
    for (let at = core._malloc(size); at !== 0; at = core._malloc(size)) taken.push(at);
  }
  for (const at of taken.splice(-4)) core._free(at);
  const outOfMemory = (error) => error.constructor === RangeError &&
    /^the batch needs more memory than the calculator has \(at most 2 GiB\)$/.test(error.message);
  await assert.rejects(writer.write('99999999,12,480\n'.repeat(50)), outOfMemory);
  await assert.rejects(reading, outOfMemory);
  await assert.rejects(stream.failedLines, outOfMemory);
  for (const at of taken) core._free(at);
  frozen.on = false;
  assert.equal(instance.batch('99999999,12,480\n', { schedule: true }).output,
    run(['batch', '--schedule'], '99999999,12,480\n').stdout.toString());
});

// A stream of generated loans, QV_STREAM_MB mebibytes of input (32 unless
// told; `make web-stream-check` runs a gibibyte), read as fast as it comes:
// its output is the native program's, byte for byte (compared by hash), and
// neither the engine's memory nor the process's grows with the input.
test('batchStream keeps memory flat over a large input', async () => {
  const { createHash } = await import('node:crypto');
  const { spawn } = await import('node:child_process');
  const size = Number(process.env.QV_STREAM_MB ?? 32) * 2 ** 20;
  // Pieces of some 64 KiB of loans of 1 to 12 months, made afresh for each reader.
  const line = (i) => `${1000 + ((i * 7919) % 99000)},${(1 + ((i * 104729) % 2500)) / 100},${1 + (i % 12)}\n`;
  let lines = '';
  for (let i = 0; lines.length < 65000; i++) lines += line(i);
  const piece = Buffer.from(lines);
  const generated = () => {
    let made = 0;
    return new ReadableStream({
      pull(controller) {
        if (made >= size) return controller.close();
        made += piece.length;
        controller.enqueue(new Uint8Array(piece));
      },
    }, { highWaterMark: 0 });
  };
  // The process's memory once the first quarter of the input is through
  // (the collector's heap has found its size by then), and its peak after.
  const { core, instance } = engineWithFrozenMemory();
  const engineMemory = core.HEAPU8.length;
  const hash = createHash('sha256');
  let settled = 0;
  let peak = 0;
  let output = 0;
  let input = 0;
  const counted = new TransformStream({
    transform(bytes, controller) {
      input += bytes.length;
      controller.enqueue(bytes);
    },
  });
  const stream = instance.batchStream({ schedule: true });
  await generated().pipeThrough(counted).pipeThrough(stream).pipeTo(new WritableStream({
    write(bytes) {
      hash.update(bytes);
      output += bytes.length;
      const rss = process.memoryUsage().rss;
      if (input < size / 4) settled = Math.max(settled, rss);
      else peak = Math.max(peak, rss);
    },
  }));
  const growth = (peak - settled) / 2 ** 20;
  console.log(`batchStream: ${size / 2 ** 20} MiB in, ${(output / 2 ** 20).toFixed(0)} MiB out; the process's ` +
    `memory ${(settled / 2 ** 20).toFixed(1)} MiB after a quarter of the input, ${(peak / 2 ** 20).toFixed(1)} MiB at ` +
    `its peak after; the engine's ${engineMemory / 2 ** 20} MiB grew by ${core.HEAPU8.length - engineMemory} bytes`);
  assert.equal(await stream.failedLines, 0);
  const nativeHash = new Promise((resolve, reject) => {
    const child = spawn(native, ['batch', '--schedule'], { stdio: ['pipe', 'pipe', 'ignore'] });
    const hash = createHash('sha256');
    child.stdout.on('data', (data) => hash.update(data));
    child.on('error', reject);
    child.on('close', () => resolve(hash.digest('hex')));
    generated().pipeTo(new WritableStream({
      write: (bytes) => new Promise((done) => (child.stdin.write(bytes) ? done() : child.stdin.once('drain', done))),
      close: () => child.stdin.end(),
    }));
  });

  assert.equal(hash.digest('hex'), await nativeHash);
  assert.equal(core.HEAPU8.length, engineMemory);
  assert.ok(growth < 16, `the process grew by ${growth} MiB`);
});
