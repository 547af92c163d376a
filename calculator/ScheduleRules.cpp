// The rules of the schedule and the totals (LoanRules.h).
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "numbers/ArithmeticServices.h"

namespace qv {
namespace {

constexpr double InterestRoundingAddend = 0.5;

// An overpaid month: the payment and the total paid give back the negative
// balance, which becomes 0.
void settleOverpayment(CalculatorState& state, ArithmeticFaults& faults) {
  state.payment = storeDouble(faults, Number(state.balanceCents) + state.payment);
  checkArithmetic(faults, Location::SettlePayment);
  state.totalPaidCents = storeDouble(faults, Number(state.balanceCents) + state.totalPaidCents);
  checkArithmetic(faults, Location::SettleTotalPaid);
  state.balanceCents = 0;
}

}  // namespace

bool startSchedule(CalculatorState& state, ArithmeticFaults& faults) {
  state.balanceCents = storeDouble(faults, Number(CentsPerDollar) * state.terms.principal);
  checkArithmetic(faults, Location::ScheduleBalanceStart);
  state.interestToDateCents = 0;
  state.totalPaidCents = 0;
  state.payment = storeDouble(faults, Number(CentsPerDollar) * state.payment);
  checkArithmetic(faults, Location::SchedulePaymentCents);
  state.lastMonth = state.terms.months;
  state.month = 1;
  return state.month <= state.lastMonth;
}

void stepMonth(CalculatorState& state, ArithmeticFaults& faults) {
  // The month's interest in whole cents, halves up.
  state.monthInterestCents =
      storeDouble(faults, Number(state.balanceCents) * state.terms.monthlyRate);
  checkArithmetic(faults, Location::MonthInterestProduct);
  state.monthInterestCents =
      storeDouble(faults, integerPart(Number(InterestRoundingAddend) + state.monthInterestCents));
  checkArithmetic(faults, Location::MonthInterestRounded);

  const bool lastMonth = isEqual(faults, state.month, state.terms.months);
  checkArithmetic(faults, Location::LastMonthTest);
  if (lastMonth) {
    // The last payment pays the month's interest and the whole balance.
    state.payment = storeDouble(faults, Number(state.monthInterestCents) + state.balanceCents);
    checkArithmetic(faults, Location::LastMonthPayment);
  }
  state.totalPaidCents = storeDouble(faults, Number(state.payment) + state.totalPaidCents);
  checkArithmetic(faults, Location::TotalPaid);
  // Subtract first, then add.
  state.balanceCents =
      storeDouble(faults, Number(state.balanceCents) - state.payment + state.monthInterestCents);
  checkArithmetic(faults, Location::Balance);
  state.interestToDateCents =
      storeDouble(faults, Number(state.monthInterestCents) + state.interestToDateCents);
  checkArithmetic(faults, Location::InterestToDate);

  const bool overpaid = isLess(faults, state.balanceCents, 0);
  checkArithmetic(faults, Location::OverpaymentTest);
  if (overpaid) settleOverpayment(state, faults);
}

void storeShownValues(CalculatorState& state, ArithmeticFaults& faults) {
  state.balanceShown = storeDouble(faults, Number(state.balanceCents) / CentsPerDollar);
  checkArithmetic(faults, Location::BalanceShown);
  state.monthInterestShown = storeDouble(faults, Number(state.monthInterestCents) / CentsPerDollar);
  checkArithmetic(faults, Location::MonthInterestShown);
  state.interestToDateShown =
      storeDouble(faults, Number(state.interestToDateCents) / CentsPerDollar);
  checkArithmetic(faults, Location::InterestToDateShown);
}

void writeMonthRowTexts(const CalculatorState& state, MaskState& mask, MonthRowTexts& row) {
  char month[NumberTextCapacity];
  row.month.assign(month, writeNumberText(state.month, Location::ScheduleRow, month));
  startMask(mask, MoneyMask);
  const double shown[] = {state.balanceShown, state.monthInterestShown, state.interestToDateShown};
  for (std::size_t i = 0; i < row.money.size(); ++i) {
    row.money[i].clear();
    appendMaskedNumberText(mask, shown[i], Location::ScheduleRow, row.money[i]);
  }
}

MonthRowTexts monthRowTexts(const CalculatorState& state, MaskState& mask) {
  MonthRowTexts row;
  writeMonthRowTexts(state, mask, row);
  return row;
}

bool endScheduleIfPaid(CalculatorState& state, ArithmeticFaults& faults) {
  const bool paid = isEqual(faults, state.balanceCents, 0);
  checkArithmetic(faults, Location::PaidLoanTest);
  if (paid) state.month = state.terms.months;
  return paid;
}

bool nextMonth(CalculatorState& state) {
  // Stepping past the last month is tested before the step, so that a
  // 16-bit counter at 32767 does not wrap.
  if (state.month >= state.lastMonth) return false;
  ++state.month;
  return true;
}

TotalsFigures totalsFigures(const CalculatorState& state) {
  // The two quotients are printed as computed, in extended precision.
  return {
      {Number(state.payment) / CentsPerDollar, Location::TotalsLastPayment},
      {Number(state.totalPaidCents) / CentsPerDollar, Location::TotalsPayments},
      {state.savedPayment, Location::TotalsMonthlyPayment},
      {state.interestToDateShown, Location::TotalsInterest},
  };
}

void restorePayment(CalculatorState& state, ArithmeticFaults& faults) {
  state.payment = storeDouble(faults, state.savedPayment);
  checkArithmetic(faults, Location::TotalsPaymentRestored);
}

}  // namespace qv
