#pragma once
// The calculator's screens as states, what they work on, and the flow that
// runs them.
#include "calculator/CalculatorState.h"
#include "numbers/NumberRuntime.h"
#include "screen/Console.h"

namespace qv {

// Where the program stands: the screen that runs next.
enum class ProgramState { Title, Entry, Menu, Override, Schedule, Totals, RestartPrompt, End };

// What every screen works on.
struct Session {
  Console& console;
  NumberRuntime& numbers;
  CalculatorState& state;
  // Set by the menu's dispatch after a choice other than 1 to 4: the next
  // pass of the menu starts at its heading line and keeps `savedPayment`.
  bool menuFromHeading = false;
};

// Acts on a pending break, then clears the calculator's variables
// (CalculatorState) and the fault state: the program's state between runs.
void resetProgramState(Session& session);

// Runs the screens from the title screen until the program ends; returns
// only by the ProgramEnd exception. A run-time error raised anywhere in the
// screens becomes the error stop here.
[[noreturn]] void runCalculator(Console& console);

// One function per screen; each returns the screen that comes next.
ProgramState showTitleScreen(Session& session);
ProgramState enterLoanTerms(Session& session);
ProgramState runMenu(Session& session);
ProgramState overridePayment(Session& session);
ProgramState runSchedule(Session& session);
ProgramState showTotals(Session& session);
ProgramState showRestartPrompt(Session& session);

// The summary line and, once a payment is saved, the payment line: the
// payment screen and the schedule's heading show it.
void showLoanSummary(Session& session);

}  // namespace qv
