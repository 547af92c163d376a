/*
 * Lays each part of a schedule out on a scratch screen, takes the lines into the output's record,
 * and lets the buffer write them. The loan is read strictly in order: the summary, the rows until
 * none is left, then the totals.
 */
#include "cli/TextWriter.h"

#include "calculator/ScreenTexts.h"
#include "cli/ScreenLines.h"

namespace qv {
namespace {

// The summary line, the payment line when the screen shows one, and the
// two heading rows.
void printHeading(ScreenLines& lines, const LoanSummary& summary) {
  lines.print(ScreenText::SummaryAmount);
  lines.print(summary.amount.view());
  lines.print(ScreenText::SummaryFor);
  lines.print(summary.months.view());
  lines.print(ScreenText::SummaryMonthsAt);
  lines.print(summary.rate.view());
  lines.print(ScreenText::SummaryPercent);
  lines.endLine();
  if (summary.paymentLineShown) {
    lines.print(ScreenText::SummaryPayment);
    lines.print(summary.payment.view());
    lines.endLine();
  }
  lines.tabTo(ScreenText::HeadingRemainingColumn);
  lines.print(ScreenText::HeadingRemaining);
  lines.tabTo(ScreenText::HeadingInterestColumn);
  lines.print(ScreenText::HeadingInterest);
  lines.endLine();
  lines.print(ScreenText::HeadingMonthBalance);
  // The same column as in the row above, so that the two parts of the interest heading stand one
  // over the other.
  lines.tabTo(ScreenText::HeadingInterestColumn);
  lines.print(ScreenText::HeadingMonthToDate);
  lines.endLine();
}

void printRow(ScreenLines& lines, const ScheduleRowView& row) {
  lines.print(row.month->view());
  lines.tabTo(ScreenText::RowMoneyColumn);
  // Only the first amount is tabbed to; the other two follow directly, so the columns line up only
  // while the amounts keep a fixed width.
  lines.print(row.balance->view());
  lines.print(row.interest->view());
  lines.print(row.interestToDate->view());
  lines.endLine();
}

void printTotal(ScreenLines& lines, const char* label, const FigureText& value) {
  lines.print(label);
  lines.print(value.view());
  lines.endLine();
}

// The totals report after its empty line.
void printTotals(ScreenLines& lines, const LoanTotals& totals) {
  lines.endLine();
  printTotal(lines, ScreenText::TotalsLastPayment, totals.lastPayment);
  printTotal(lines, ScreenText::TotalsPayments, totals.totalPayments);
  printTotal(lines, ScreenText::TotalsMonthlyPayment, totals.monthlyPayment);
  printTotal(lines, ScreenText::TotalsInterest, totals.totalInterest);
}

}  // namespace

void writeTextSchedule(OutputBuffer& out, LoanFigures& loan) {
  ScreenLines lines;
  printHeading(lines, loan.summary());
  lines.takeLines(out.record());
  ScheduleRowView row;
  while (loan.nextRow(row)) {
    // The screen is emptied after each row, so a schedule of 360 months never reaches its last
    // row.
    printRow(lines, row);
    lines.takeLines(out.record());
    out.endRecord();
  }
  if (loan.outcome() != LoanOutcome::Figures) return;
  const LoanTotals totals = loan.totals();
  // Asked again because the totals are worked out only in the call above; unless the outcome is
  // still Figures, the output ends after the rows.
  if (loan.outcome() != LoanOutcome::Figures) return;
  printTotals(lines, totals);
  lines.takeLines(out.record());
}

}  // namespace qv
