#pragma once
// Runs a loan through the loan's rules alone, with no screen, in the order
// the screens call them: entry, payment, the menu's top, an optional
// override and the menu's top again, the schedule and the totals. What a
// second front end would do, written once for the tests.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"
#include "numbers/NumberReader.h"

namespace qv::testing {

struct LoanInput {
  std::vector<std::string> amounts;  // typed until one is accepted
  std::string rate;
  std::string months;
  std::optional<std::string> override;  // the payment typed after menu choice 2
};

struct RulesResult {
  std::optional<RuntimeError> error;  // the run-time error that ended the run
  std::vector<AmountVerdict> verdicts;
  std::string paymentText;          // the payment line's number
  std::vector<MonthRowTexts> rows;  // the schedule's rows
  std::array<std::string, 4> totals;
  CalculatorState state;  // as the run left it
};

// The number the prompt would read from the typed text.
inline Number typedNumber(const std::string& text) { return Number(parseNumberText(text)); }

inline RulesResult runRules(const LoanInput& input) {
  RulesResult result;
  CalculatorState& st = result.state;
  ArithmeticFaults faults;
  MaskState mask;
  try {
    for (const std::string& amount : input.amounts) {
      result.verdicts.push_back(enterAmount(st, faults, typedNumber(amount)));
      if (result.verdicts.back() == AmountVerdict::Accepted) break;
    }
    enterRate(st, faults, typedNumber(input.rate));
    enterMonths(st, faults, typedNumber(input.months));
    deriveMonthlyRate(st, faults);
    computePayment(st, faults);
    result.paymentText = figureText(paymentFigure(st));
    savePayment(st, faults);
    if (input.override) {
      storePaymentOverride(st, faults, typedNumber(*input.override));
      savePayment(st, faults);
    }
    if (startSchedule(st, faults)) {
      for (;;) {
        stepMonth(st, faults);
        storeShownValues(st, faults);
        result.rows.push_back(monthRowTexts(st, mask));
        endScheduleIfPaid(st, faults);
        if (!nextMonth(st)) break;
      }
    }
    const TotalsFigures totals = totalsFigures(st);
    result.totals = {figureText(totals.lastPayment), figureText(totals.totalPayments),
                     figureText(totals.monthlyPayment), figureText(totals.totalInterest)};
  } catch (const RuntimeErrorRaised& raised) {
    result.error = raised.error;
  }
  return result;
}

}  // namespace qv::testing
