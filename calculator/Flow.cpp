// The calculator's flow: one loop over ProgramState in which each screen
// returns the screen that comes next. A restart goes round the loop, so the
// stack does not grow however often the user starts over.
#include "calculator/Calculator.h"

namespace qv {

void resetProgramState(Session& session) {
  checkBreak(session.console);
  session.state = CalculatorState{};
  session.numbers.faults.reset();
  session.menuFromHeading = false;
}

namespace {

ProgramState runScreen(Session& session, ProgramState screen) {
  switch (screen) {
    case ProgramState::Title: return showTitleScreen(session);
    case ProgramState::Entry: return enterLoanTerms(session);
    case ProgramState::Menu: return runMenu(session);
    case ProgramState::Override: return overridePayment(session);
    case ProgramState::Schedule: return runSchedule(session);
    case ProgramState::Totals: return showTotals(session);
    case ProgramState::RestartPrompt: return showRestartPrompt(session);
    case ProgramState::End: break;
  }
  // Every way out clears the screen in the colours in force first.
  clearScreen(session.console.screen);
  endProgram(EndCause::LeavingClear);
}

}  // namespace

void runCalculator(Console& console) {
  NumberRuntime numbers;
  CalculatorState state;
  Session session{console, numbers, state};
  try {
    resetProgramState(session);
    for (ProgramState next = ProgramState::Title;;) next = runScreen(session, next);
  } catch (const RuntimeErrorRaised& raised) {
    // Nothing between the raise and here touches the screen, so the stop
    // writes where the failing statement left the cursor.
    stopOnError(console.screen, raised.error);
  }
}

}  // namespace qv
