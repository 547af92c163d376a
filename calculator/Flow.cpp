// The calculator's flow: one loop over CalculatorScreen in which each screen
// returns the screen that comes next. A restart goes round the loop, so the
// stack does not grow however often the user starts over.
#include "calculator/Calculator.h"

namespace qv {

void resetCalculatorState(Session& session) {
  checkBreak(session.console);
  session.state = CalculatorState{};
  session.numbers.faults.reset();
  session.menuFromHeading = false;
}

namespace {

CalculatorScreen runScreen(Session& session, CalculatorScreen screen) {
  switch (screen) {
    case CalculatorScreen::Title: return showTitleScreen(session);
    case CalculatorScreen::Entry: return enterLoanTerms(session);
    case CalculatorScreen::Menu: return runMenu(session);
    case CalculatorScreen::Override: return overridePayment(session);
    case CalculatorScreen::Schedule: return runSchedule(session);
    case CalculatorScreen::Totals: return showTotals(session);
    case CalculatorScreen::RestartPrompt: return showRestartPrompt(session);
    case CalculatorScreen::End: break;
  }
  // Every way out clears the screen in the colours in force first.
  clearScreen(session.console.screen);
  endProgram();
}

}  // namespace

void runCalculator(Console& console) {
  NumberRuntime numbers;
  CalculatorState state;
  Session session{console, numbers, state};
  try {
    resetCalculatorState(session);
    for (CalculatorScreen next = CalculatorScreen::Title;;) next = runScreen(session, next);
  } catch (const RuntimeErrorRaised& raised) {
    // Nothing between the raise and here touches the screen, so the stop
    // writes where the failing statement left the cursor.
    stopOnError(console.screen, raised.error);
  }
}

}  // namespace qv
