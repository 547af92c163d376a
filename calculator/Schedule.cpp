// The amortization schedule: the loan month by month in whole cents, in
// pages of SchedulePageRows rows under a heading.
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "calculator/ScreenTexts.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

constexpr int SchedulePageRows = 18;
// The totals-only switch, kept on purpose: never on, as modeKey is cleared first.
const Text TotalsOnly = "T";

void printScheduleHeader(Session& s) {
  TextScreen& screen = s.console.screen;
  showLoanSummary(s);
  tabToColumn(screen, ScreenText::HeadingRemainingColumn);
  printText(s.console, ScreenText::HeadingRemaining);
  tabToColumn(screen, ScreenText::HeadingInterestColumn);
  printText(s.console, ScreenText::HeadingInterest);
  endLine(screen);
  printText(s.console, ScreenText::HeadingMonthBalance);
  tabToColumn(screen, ScreenText::HeadingInterestColumn);
  printText(s.console, ScreenText::HeadingMonthToDate);
  endLine(screen);
}

void printMonthRow(Session& s) {
  storeShownValues(s.state, s.numbers.faults);
  const MonthRowTexts row = monthRowTexts(s.state, s.numbers.mask);
  printText(s.console, Text(row.month.view()));
  tabToColumn(s.console.screen, ScreenText::RowMoneyColumn);
  for (const FigureText& money : row.money) printText(s.console, Text(money.view()));
  endLine(s.console.screen);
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
      printMonthRow(s);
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
