// The totals report under the schedule's last page heading.
#include "calculator/Locations.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

void printTotalLine(Session& s, const Text& label, Number value, LocationNumber at) {
  printText(s.console, label);
  printNumber(s, value, at);
  endLine(s.console.screen);
  check(s, at);
}

}  // namespace

ProgramState showTotals(Session& s) {
  CalculatorState& st = s.state;
  TextScreen& screen = s.console.screen;
  endLine(screen);
  // The two quotients are printed as computed, in extended precision.
  printTotalLine(s, "LAST PAYMENT EQUALS  ", Number(st.payment) / CentsPerDollar,
                 Location::TotalsLastPayment);
  printTotalLine(s, "TOTAL PAYMENTS ARE  ", Number(st.totalPaidCents) / CentsPerDollar,
                 Location::TotalsPayments);
  printTotalLine(s, "THE MONTHLY PAYMENT WAS  ", st.savedPayment, Location::TotalsMonthlyPayment);
  printTotalLine(s, "THE TOTAL INTEREST WAS  ", st.interestToDateShown, Location::TotalsInterest);
  endLine(screen);
  endLine(screen);
  printText(s.console, "PRESS ANY KEY TO CONTINUE ");
  endLine(screen);
  st.modeKey = waitForAnyKey(s);
  st.payment = store(s, st.savedPayment);
  check(s, Location::TotalsPaymentRestored);
  return ProgramState::Menu;
}

}  // namespace qv
