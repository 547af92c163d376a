// The npm package against loanjs on the same loans, in one node process:
// schedule rows a second (a schedule call per loan against loanjs's
// installments) and loans' totals a second (one batch call for all the
// loans against a loanjs Loan each), best of a few runs.
//   node package-vs-loanjs.mjs NPM_FOLDER LOANJS_FOLDER [LOANS]
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [npmDir, loanjsDir, count = '2000'] = process.argv.slice(2);
const { schedule, batch } = await import(join(npmDir, 'quorvandelite.mjs'));
const { Loan } = createRequire(import.meta.url)(join(loanjsDir, 'node_modules', 'loanjs'));

// The bench's loans (bench/batch-bench.sh): 360 months each.
const loans = Array.from({ length: Number(count) }, (_, i) => ({
  amount: 1000 + ((i * 7919) % 998000),
  rate: ((50 + ((i * 104729) % 1951)) / 100).toFixed(2),
}));
const input = `amount,rate,months\n${loans.map((l) => `${l.amount},${l.rate},360`).join('\n')}\n`;

function best(runs, work) {
  let fastest = Infinity;
  let result = 0;
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    result = work();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return { seconds: fastest, count: result };
}

const runs = Number(process.env.RUNS ?? 5);
const ourRows = best(runs, () => loans.reduce((n, l) => n + schedule(l.amount, l.rate, 360).rows.length, 0));
const theirRows = best(runs, () => loans.reduce((n, l) => n + new Loan(l.amount, 360, Number(l.rate)).installments.length, 0));
const ourTotals = best(runs, () => (batch(input).failedLines === 0 ? loans.length : 0));
const theirTotals = best(runs, () => loans.reduce((n, l) => n + (new Loan(l.amount, 360, Number(l.rate)).sum > 0 ? 1 : 0), 0));

const perSecond = (r) => r.count / r.seconds;
const line = (what, ours, theirs) =>
  console.log(`${what}: ours ${Math.round(perSecond(ours))}/s, loanjs ${Math.round(perSecond(theirs))}/s: ` +
    `${(perSecond(ours) / perSecond(theirs)).toFixed(2)}x`);
console.log(`The npm package against loanjs (node ${process.version}), ${loans.length} loans of 360 months, best of ${runs}`);
line('schedule rows', ourRows, theirRows);
line('loans\' totals', ourTotals, theirTotals);
