/*
 * Lays each part of the schedule out on one scratch screen and drains it into the output's record,
 * pulling months from the loan until none is left.
 */
#include "cli/TextWriter.h"

#include "calculator/ScreenLayouts.h"
#include "cli/ScreenLines.h"

namespace qv {

void writeTextSchedule(OutputBuffer& out, LoanFigures& loan) {
  ScreenLines lines;
  const LoanSummary& summary = loan.summary();
  printSummaryLine(lines, summary.amount, summary.months, summary.rate);
  if (summary.paymentLineShown) printSavedPaymentLine(lines, summary.payment);
  printScheduleHeading(lines);
  lines.takeLines(out.record());
  ScheduleRowView row;
  while (loan.nextRow(row)) {
    printMonthRow(lines, *row.month, *row.balance, *row.interest, *row.interestToDate);
    lines.takeLines(out.record());
    out.endRecord();
  }
  if (loan.outcome() != LoanOutcome::Figures) return;
  const LoanTotals totals = loan.totals();
  // Read again, since working out the totals can change the outcome too.
  if (loan.outcome() != LoanOutcome::Figures) return;
  printTotalsReport(lines, totals);
  // These lines stay in the record until the buffer's next append or flush.
  lines.takeLines(out.record());
}

}  // namespace qv
