// The comparison for batch-bench.sh: the loanjs package computing the same
// loans, writing CSV to standard output in large chunks, every figure to the
// cent (toFixed(2)), as ours are written.
//   node loanjs-batch.js LOANJS_DIR LOANS_FILE schedule|totals
// schedule: one line a month (line,month,remain,interest,interestSum);
// totals: one line a loan (line,amount,rate,months,installment,sum,interestSum).
'use strict';
const fs = require('fs');
const path = require('path');

const [loanjsDir, loansFile, mode] = process.argv.slice(2);
const { Loan } = require(path.join(loanjsDir, 'node_modules', 'loanjs'));

const ChunkSize = 1 << 20;
let chunk = '';
function emit(text) {
  chunk += text;
  if (chunk.length >= ChunkSize) {
    fs.writeSync(1, chunk);
    chunk = '';
  }
}

const lines = fs.readFileSync(loansFile, 'latin1').split('\n');
let rows = 0;
for (let i = 0; i < lines.length; ++i) {
  const fields = lines[i].split(',');
  if (fields.length < 3 || fields[0] === 'amount') continue;
  const amount = Number(fields[0]);
  const rate = Number(fields[1]);
  const months = Number(fields[2]);
  const loan = new Loan(amount, months, rate);
  const line = i + 1;
  if (mode === 'schedule') {
    const installments = loan.installments;
    for (let m = 0; m < installments.length; ++m) {
      const inst = installments[m];
      emit(`${line},${m + 1},${inst.remain.toFixed(2)},${inst.interest.toFixed(2)},${inst.interestSum.toFixed(2)}\n`);
    }
    rows += installments.length;
  } else {
    const installment = loan.installments[0].installment;
    emit(`${line},${amount},${rate},${months},${installment.toFixed(2)},${loan.sum.toFixed(2)},${loan.interestSum.toFixed(2)}\n`);
    rows += 1;
  }
}
fs.writeSync(1, chunk);
fs.writeSync(2, `${rows}\n`);
