// The npm package against the native program: the same payments, schedules
// and totals for random loans, and the same batch bytes on odd inputs; and
// its exports and results as its declarations declare them.
//   QV_NPM: the package's folder; QV_NATIVE: the native program.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { packageExports, resultFields } from './package-shape.mjs';

const npmDir = process.env.QV_NPM;
const native = process.env.QV_NATIVE;
assert.ok(npmDir && native, 'QV_NPM and QV_NATIVE must name the package and the native program');
const quorvandelite = await import(`${npmDir}/quorvandelite.mjs`);
const { payment, schedule, batch, CalculatorError } = quorvandelite;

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
  ];
  for (const [call, type, message] of cases) {
    assert.throws(call, (error) => error.constructor === type && message.test(error.message), String(call));
  }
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
const valueKind = (value) =>
  value === null ? 'null' : value instanceof Uint8Array ? 'Uint8Array' : Array.isArray(value) ? 'array' : typeof value;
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
  const results = [
    ['a schedule', table, resultFields.Schedule],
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
