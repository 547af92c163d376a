// The npm package against loanjs on the same loans, in one node process:
// schedule rows a second in both of the package's forms (a schedule call per
// loan): its texts against loanjs's installments made texts to the cent
// (toFixed(2), as a table or a CSV file would show them), its numbers
// against loanjs's own numbers; and loans' totals a second (one batch call
// for all the loans against a loanjs Loan each); in rounds of one run each.
//   node package-vs-loanjs.mjs NPM_FOLDER LOANJS_FOLDER [LOANS]
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [npmDir, loanjsDir, count = '2000'] = process.argv.slice(2);
const { schedule, batch } = await import(join(npmDir, 'quorvandelite.node.mjs'));
const { Loan } = createRequire(import.meta.url)(join(loanjsDir, 'node_modules', 'loanjs'));

// The bench's loans (bench/batch-bench.sh): 360 months each.
const loans = Array.from({ length: Number(count) }, (_, i) => ({
  amount: 1000 + ((i * 7919) % 998000),
  rate: ((50 + ((i * 104729) % 1951)) / 100).toFixed(2),
}));
const input = `amount,rate,months\n${loans.map((l) => `${l.amount},${l.rate},360`).join('\n')}\n`;

// Ours and theirs in turn, `rounds` times after as many rounds to warm up
// (V8 compiles WebAssembly and JavaScript alike in tiers, and the first
// runs of either are in its quick first tier). On a shared machine a slow
// moment slows one side of a round more than the other, so the figure is
// the median of the rounds' ratios; the best rates are shown beside it.
function race(rounds, ours, theirs) {
  const seconds = (work) => {
    const start = process.hrtime.bigint();
    const count = work();
    return { count, seconds: Number(process.hrtime.bigint() - start) / 1e9 };
  };
  const ratios = [];
  let ourBest = Infinity;
  let theirBest = Infinity;
  let ourCount = 0;
  let theirCount = 0;
  for (let i = 0; i < 2 * rounds; i++) {
    const a = seconds(ours);
    const b = seconds(theirs);
    if (i < rounds) continue;
    ourCount = a.count;
    theirCount = b.count;
    ourBest = Math.min(ourBest, a.seconds);
    theirBest = Math.min(theirBest, b.seconds);
    ratios.push(a.count / a.seconds / (b.count / b.seconds));
  }
  ratios.sort((x, y) => x - y);
  return { ours: ourCount / ourBest, theirs: theirCount / theirBest, median: ratios[Math.floor(ratios.length / 2)], lowest: ratios[0] };
}

const rounds = Number(process.env.ROUNDS ?? 15);
// A row's texts as loanjs would give them to the cent: the balance, the
// month's interest and the interest to date, each toFixed(2).
const loanjsRowTexts = (installment) => ({
  balance: installment.remain.toFixed(2),
  interest: installment.interest.toFixed(2),
  interestToDate: installment.interestSum.toFixed(2),
});
const textRows = race(rounds, () => loans.reduce((n, l) => n + schedule(l.amount, l.rate, 360).rows.length, 0),
  () => loans.reduce((n, l) => n + new Loan(l.amount, 360, Number(l.rate)).installments.map(loanjsRowTexts).length, 0));
const numberRows = race(rounds,
  () => loans.reduce((n, l) => n + schedule(l.amount, l.rate, 360, { numbers: true }).rows.month.length, 0),
  () => loans.reduce((n, l) => n + new Loan(l.amount, 360, Number(l.rate)).installments.length, 0));
const totals = race(rounds, () => (batch(input).failedLines === 0 ? loans.length : 0),
  () => loans.reduce((n, l) => n + (new Loan(l.amount, 360, Number(l.rate)).sum > 0 ? 1 : 0), 0));

const line = (what, r) =>
  console.log(`${what}: ours ${Math.round(r.ours)}/s, loanjs ${Math.round(r.theirs)}/s (best of each): ` +
    `${r.median.toFixed(2)}x (median of the rounds; lowest ${r.lowest.toFixed(2)}x)`);
console.log(`The npm package against loanjs (node ${process.version}), ${loans.length} loans of 360 months, ` +
  `${rounds} rounds after ${rounds} to warm up`);
line('schedule rows as texts (loanjs with toFixed(2))', textRows);
line('schedule rows as numbers (loanjs\'s own numbers)', numberRows);
line('loans\' totals', totals);
