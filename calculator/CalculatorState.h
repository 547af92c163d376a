#pragma once
// The calculator's variables: the loan's terms and every figure the screens
// and the rules work on.
#include <cstdint>

#include "base/Text.h"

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

}  // namespace qv
