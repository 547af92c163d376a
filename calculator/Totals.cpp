// The totals report under the schedule's last page heading.
#include "calculator/LoanRules.h"
#include "calculator/ScreenTexts.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

// The faults are checked once the line is ended, under the figure's own location, so a fault is
// laid to the figure that was being printed.
void printTotalLine(Session& s, const Text& label, const Figure& figure) {
  printText(s.console, label);
  printValue(s, figure.value, figure.location);
  endLine(s.console.screen);
  check(s, figure.location);
}

}  // namespace

ProgramState showTotals(Session& s) {
  CalculatorState& st = s.state;
  TextScreen& screen = s.console.screen;
  endLine(screen);
  // All four figures are taken before the first line is printed, and before restorePayment is
  // given the same state at the end.
  const TotalsFigures totals = totalsFigures(st);
  printTotalLine(s, ScreenText::TotalsLastPayment, totals.lastPayment);
  printTotalLine(s, ScreenText::TotalsPayments, totals.totalPayments);
  printTotalLine(s, ScreenText::TotalsMonthlyPayment, totals.monthlyPayment);
  printTotalLine(s, ScreenText::TotalsInterest, totals.totalInterest);
  endLine(screen);
  endLine(screen);
  printText(s.console, "PRESS ANY KEY TO CONTINUE ");
  endLine(screen);
  // The payment is restored after the key comes, just before the menu takes over.
  st.modeKey = waitForAnyKey(s);
  restorePayment(st, s.numbers.faults);
  return ProgramState::Menu;
}

}  // namespace qv
