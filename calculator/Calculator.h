#pragma once
// The calculator's data, its screens as states, and the flow that runs them.
#include <cstdint>

#include "numbers/NumberRuntime.h"
#include "screen/Console.h"

namespace qv {

struct LoanTerms {
  double principal = 0;          // dollars; a whole number 1-99999999 after entry
  double annualRatePercent = 0;  // not negative after entry
  std::int16_t months = 0;
  double monthlyRate = 0;  // annualRatePercent / 1200
};

// Every variable of the calculator; one instance for the life of the program.
struct CalculatorState {
  LoanTerms terms;
  double growthFactor = 0;
  double payment = 0;  // dollars; cents while the schedule runs
  double savedPayment = 0;
  double menuChoice = 0;
  double balanceCents = 0;
  double monthInterestCents = 0;
  double interestToDateCents = 0;
  double totalPaidCents = 0;
  double balanceShown = 0;
  double monthInterestShown = 0;
  double interestToDateShown = 0;
  std::int16_t month = 0;
  std::int16_t lastMonth = 0;
  std::int16_t linesOnPage = 0;
  Text pageKey;
  Text modeKey;
  Text promptKey;
  float titlePollCount = 0;
};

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

// Acts on a pending break, then clears every variable and the fault state.
void resetProgramState(Session& session);

// Runs the screens from the title screen until the program ends; returns
// only by the ProgramEnd exception.
[[noreturn]] void runCalculator(Console& console);

// One function per screen; each returns the state that comes next.
ProgramState showTitleScreen(Session& session);
ProgramState enterLoanTerms(Session& session);
ProgramState runMenu(Session& session);
ProgramState overridePayment(Session& session);
ProgramState runSchedule(Session& session);
ProgramState showTotals(Session& session);
ProgramState showRestartPrompt(Session& session);

// Helpers other screens call.
void showClockLines(Session& session);
void showLoanSummary(Session& session);
void checkPrincipal(Session& session);
void computePayment(Session& session);
void printScheduleHeader(Session& session);
void settleOverpayment(Session& session);

}  // namespace qv
