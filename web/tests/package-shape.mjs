// What the package hands out, once for both of its halves: each export's
// kind, and the fields of each result with the kinds of value each may hold.
// types-check.ts makes tsc hold the declarations (quorvandelite.d.ts) to this
// table and package.test.mjs holds the module to it, so the declarations
// cannot drift from what the module really exports and returns.

export const packageExports = /** @type {const} */ ({
  payment: 'function',
  schedule: 'function',
  batch: 'function',
  batchStream: 'function',
  CalculatorError: 'class',
});

// 'undefined' where a field may be missing; a CalculatorError's fields are
// those it adds to Error's.
export const resultFields = /** @type {const} */ ({
  Schedule: { payment: ['string'], rows: ['array'], totals: ['object'] },
  ScheduleRow: { month: ['string'], balance: ['string'], interest: ['string'], interestToDate: ['string'] },
  ScheduleTotals: {
    lastPayment: ['string'],
    totalPayments: ['string'],
    monthlyPayment: ['string'],
    totalInterest: ['string'],
  },
  ScheduleNumbers: { payment: ['string'], rows: ['object'], totals: ['object'] },
  ScheduleColumns: {
    month: ['Int32Array'],
    balance: ['Float64Array'],
    interest: ['Float64Array'],
    interestToDate: ['Float64Array'],
  },
  BatchResult: { output: ['string'], bytes: ['Uint8Array'], failedLines: ['number'] },
  CalculatorError: {
    errorNumber: ['number', 'null'],
    location: ['number', 'null'],
    month: ['number', 'null'],
    stop: ['string', 'null'],
    refusal: ['string', 'null'],
    payment: ['string', 'undefined'],
    rows: ['array', 'object', 'undefined'],
  },
});
