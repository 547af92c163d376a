#pragma once
// The calculator's screens as states, what they work on, and the flow that
// runs them.
#include "calculator/CalculatorState.h"
#include "numbers/NumberRuntime.h"
#include "screen/Console.h"

namespace qv {

enum class CalculatorScreen { Title, Entry, Menu, Override, Schedule, Totals, RestartPrompt, End };

// What every screen works on.
struct Session {
  Console& console;
  NumberRuntime& numbers;
  CalculatorState& state;
  // Set by the menu's dispatch after a choice other than 1 to 4: the next
  // pass of the menu starts at its heading line and keeps `savedPayment`.
  bool menuFromHeading = false;
};

// Acts on a pending break, then clears every variable and the fault state.
void resetCalculatorState(Session& session);

// Runs the screens from the title screen until the program ends; returns
// only by the ProgramEnd exception. A run-time error raised anywhere in the
// screens becomes the error stop here.
[[noreturn]] void runCalculator(Console& console);

// One function per screen; each returns the screen that comes next.
CalculatorScreen showTitleScreen(Session& session);
CalculatorScreen enterLoanTerms(Session& session);
CalculatorScreen runMenu(Session& session);
CalculatorScreen overridePayment(Session& session);
CalculatorScreen runSchedule(Session& session);
CalculatorScreen showTotals(Session& session);
CalculatorScreen showRestartPrompt(Session& session);

// The summary line and, once a payment is saved, the payment line: the
// payment screen and the schedule's heading show it.
void showLoanSummary(Session& session);

}  // namespace qv
