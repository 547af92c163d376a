// The totals report under the schedule's last page heading.
#include "calculator/LoanRules.h"
#include "calculator/ScreenLayouts.h"
#include "calculator/Statements.h"

namespace qv {

ProgramState showTotals(Session& s) {
  CalculatorState& st = s.state;
  TextScreen& screen = s.console.screen;
  ConsolePrinter printer{s};
  printTotalsReport(printer, totalsFigures(st));
  endLine(screen);
  endLine(screen);
  printText(s.console, "PRESS ANY KEY TO CONTINUE ");
  endLine(screen);
  st.modeKey = waitForAnyKey(s);
  restorePayment(st, s.numbers.faults);
  return ProgramState::Menu;
}

}  // namespace qv
