// The rules of the loan entry, the payment and the menu, and the text of a
// figure (LoanRules.h).
#include <cmath>

#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "numbers/ArithmeticServices.h"

namespace qv {
namespace {

constexpr double FirstRefusedAmount = 100000000;
constexpr double PercentPerYearToMonthlyFraction = 1200;
// The addend of the rounding to the cent: the 64-bit float nearest to 0.99.
constexpr double CentRoundingAddend = 0.99;
constexpr int MenuTargets = 4;

// The principal made positive and whole; false when it is refused as too
// large, and then it is 0.
bool checkPrincipal(CalculatorState& state, ArithmeticFaults& faults) {
  LoanTerms& terms = state.terms;
  terms.principal = storeDouble(faults, std::fabs(terms.principal));
  checkArithmetic(faults, Location::PrincipalAbsolute);
  terms.principal = storeDouble(faults, integerPart(terms.principal));
  checkArithmetic(faults, Location::PrincipalWhole);
  const bool accepted = isLess(faults, terms.principal, FirstRefusedAmount);
  checkArithmetic(faults, Location::PrincipalLimit);
  if (!accepted) terms.principal = 0;
  return accepted;
}

}  // namespace

Text figureText(const Figure& figure) {
  if (figure.value.fault() != 0)
    raiseRuntimeError(static_cast<ErrorNumber>(figure.value.fault()), figure.location);
  return numberText(figure.value.value(), figure.location);
}

AmountVerdict enterAmount(CalculatorState& state, ArithmeticFaults& faults, Number typed) {
  state.terms.principal = storeDouble(faults, typed);
  checkArithmetic(faults, Location::AmountStored);
  const bool accepted = checkPrincipal(state, faults);
  const bool zero = isEqual(faults, state.terms.principal, 0);
  checkArithmetic(faults, Location::PrincipalRefused);
  if (!accepted) return AmountVerdict::TooLarge;
  return zero ? AmountVerdict::Zero : AmountVerdict::Accepted;
}

void enterRate(CalculatorState& state, ArithmeticFaults& faults, Number typed) {
  state.terms.annualRatePercent = storeDouble(faults, typed);
  checkArithmetic(faults, Location::RateStored);
}

void enterMonths(CalculatorState& state, ArithmeticFaults& faults, Number typed) {
  state.terms.months = toInt16(faults, typed);
  checkArithmetic(faults, Location::MonthsConverted);
}

void deriveMonthlyRate(CalculatorState& state, ArithmeticFaults& faults) {
  LoanTerms& terms = state.terms;
  terms.annualRatePercent = storeDouble(faults, std::fabs(terms.annualRatePercent));
  checkArithmetic(faults, Location::RateAbsolute);
  terms.monthlyRate =
      storeDouble(faults, Number(terms.annualRatePercent) / PercentPerYearToMonthlyFraction);
  checkArithmetic(faults, Location::MonthlyRate);
}

bool hasSavedPayment(CalculatorState& state, ArithmeticFaults& faults) {
  const bool saved = !isEqual(faults, state.savedPayment, 0);
  checkArithmetic(faults, Location::SummaryPaymentTest);
  return saved;
}

void computePayment(CalculatorState& state, ArithmeticFaults& faults) {
  const LoanTerms& terms = state.terms;
  state.growthFactor = storeDouble(
      faults, raisePower(Number(1) + terms.monthlyRate, terms.months, Location::GrowthFactor));
  checkArithmetic(faults, Location::GrowthFactor);

  // The divisor first, then the product from left to right, then the quotient.
  const Number divisor = Number(state.growthFactor) - 1;
  const Number product = Number(terms.monthlyRate) * terms.principal * state.growthFactor;
  state.payment = storeDouble(faults, product / divisor);
  checkArithmetic(faults, Location::Payment);

  // Up to the next whole cent, unless the excess is below 0.01 cent.
  state.payment =
      storeDouble(faults, integerPart(Number(CentsPerDollar) * state.payment + CentRoundingAddend));
  checkArithmetic(faults, Location::PaymentCents);
  state.payment = storeDouble(faults, Number(state.payment) / CentsPerDollar);
  checkArithmetic(faults, Location::PaymentDollars);
}

Figure paymentFigure(const CalculatorState& state) {
  return {state.payment, Location::PaymentLine};
}

SummaryFigures summaryFigures(const CalculatorState& state) {
  const LoanTerms& terms = state.terms;
  return {
      {terms.principal, Location::SummaryLine},
      {terms.months, Location::SummaryLine},
      {terms.annualRatePercent, Location::SummaryLine},
      {state.savedPayment, Location::SummaryPaymentLine},
  };
}

void savePayment(CalculatorState& state, ArithmeticFaults& faults) {
  state.savedPayment = storeDouble(faults, state.payment);
  checkArithmetic(faults, Location::MenuSavedPayment);
}

int storeMenuChoice(CalculatorState& state, ArithmeticFaults& faults, Number typed) {
  state.menuChoice = storeDouble(faults, typed);
  checkArithmetic(faults, Location::MenuChoiceStored);
  const int target = branchOnNumber(toInt16(faults, state.menuChoice), MenuTargets);
  // A choice that does not fit 16 bits takes no target: the check stops first.
  checkArithmetic(faults, Location::MenuDispatch);
  return target;
}

void storePaymentOverride(CalculatorState& state, ArithmeticFaults& faults, Number typed) {
  state.payment = storeDouble(faults, typed);
  checkArithmetic(faults, Location::OverrideStored);
}

}  // namespace qv
