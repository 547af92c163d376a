// The amortization schedule: the loan month by month in whole cents, in
// pages of SchedulePageRows rows under a heading.
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "calculator/ScreenLayouts.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

constexpr int SchedulePageRows = 18;
// The totals-only switch, kept on purpose: never on, as modeKey is cleared first.
const Text TotalsOnly = "T";

void printScheduleHeader(Session& s) {
  showLoanSummary(s);
  ConsolePrinter printer{s};
  printScheduleHeading(printer);
}

void showMonthRow(Session& s) {
  storeShownValues(s.state, s.numbers.faults);
  const MonthRowTexts row = monthRowTexts(s.state, s.numbers.mask);
  ConsolePrinter printer{s};
  printMonthRow(printer, row.month, row.money[0], row.money[1], row.money[2]);
  check(s, Location::ScheduleRow);
}

void pageBreak(Session& s) {
  // Kept on purpose though nothing reads it: the key that turned the page.
  s.state.pageKey = waitForAnyKey(s);
  s.state.linesOnPage = 0;
  printScheduleHeader(s);
  if (textsEqual(s.state.modeKey, TotalsOnly)) {
    printText(s.console, "CALCULATING TOTALS .... ");
    endLine(s.console.screen);
  }
}

}  // namespace

ProgramState runSchedule(Session& s) {
  CalculatorState& st = s.state;
  ArithmeticFaults& faults = s.numbers.faults;
  printScheduleHeader(s);
  const bool anyMonth = startSchedule(st, faults);
  st.linesOnPage = 0;
  st.modeKey = Text{};
  if (!anyMonth) return ProgramState::Totals;
  for (;;) {
    stepMonth(st, faults);
    if (!textsEqual(st.modeKey, TotalsOnly)) {
      showMonthRow(s);
      if (endScheduleIfPaid(st, faults)) {
        pageBreak(s);  // the loop ends after it
      } else if (++st.linesOnPage >= SchedulePageRows) {
        pageBreak(s);
      }
    }
    if (!nextMonth(st)) break;
  }
  return ProgramState::Totals;
}

}  // namespace qv
