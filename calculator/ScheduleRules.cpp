// The rules of the schedule and the totals (LoanRules.h).
#include <cmath>
#include <cstdint>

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

namespace {

// Below this, whole numbers of cents and their sums and differences are
// exact in a 64-bit float, so the extended arithmetic and its stores give
// the very values that 64-bit arithmetic gives.
constexpr double WholeCentsLimit = 2251799813685248.0;  // 2^51

// Adding and taking away 1.5 * 2^52, where the spacing of 64-bit floats is
// 1, rounds a value below 2^51 in magnitude to the nearest whole number.
constexpr double RoundingShift = 6755399441055744.0;

bool isSmallWhole(double x) {
  if (!(std::fabs(x) < WholeCentsLimit)) return false;  // also a not-a-number
  return (x + RoundingShift) - RoundingShift == x;
}

// The month step of a loan whose balance, payment and sums are whole cents
// below 2^51 in magnitude (every loan with a computed payment, and most with
// a typed one): the same rule as generalStepMonth, on 64-bit floats and
// integers, which are quicker than the extended format. Only the product of
// balance and rate is taken in extended precision, as the rule takes it.
// Every value stays a whole number below 2^53, so each sum, difference and
// store is exact either way, and no fault can occur; the interest rounding,
// the largest whole number not above 0.5 + the product's 64-bit value d, is
// d rounded to the nearest whole number with halves up (0.5 + d is exact in
// the extended format for 0 <= d < 2^51). False, with nothing
// changed, when a value is outside that domain or a fault is pending; the
// general rule then does the month.
bool stepMonthInWholeCents(CalculatorState& state, const ArithmeticFaults& faults) {
  if (faults.pendingError != 0) return false;
  const double balance = state.balanceCents;
  double payment = state.payment;
  double totalPaid = state.totalPaidCents;
  if (!isSmallWhole(balance) || !isSmallWhole(payment) || !isSmallWhole(totalPaid) ||
      !isSmallWhole(state.interestToDateCents))
    return false;
  const double product = Extended::productToDouble(balance, state.terms.monthlyRate);
  if (!(product >= 0 && product < WholeCentsLimit)) return false;
  // The product to the nearest whole number, a half to the even one; a half
  // rounded down goes up instead. No branch: whether the fraction reaches a
  // half is a coin toss that a predictor loses half the time.
  const double nearest = (product + RoundingShift) - RoundingShift;
  const double interest =
      nearest + static_cast<double>(product - nearest == InterestRoundingAddend);
  if (state.month == state.terms.months) payment = interest + balance;
  totalPaid = payment + totalPaid;
  double newBalance = balance - payment + interest;
  if (newBalance < 0) {
    payment = newBalance + payment;
    totalPaid = newBalance + totalPaid;
    newBalance = 0;
  }
  state.monthInterestCents = interest;
  state.payment = payment;
  state.totalPaidCents = totalPaid;
  state.balanceCents = newBalance;
  state.interestToDateCents = interest + state.interestToDateCents;
  return true;
}

// The shown values of whole cents below 2^51: a quotient by 100 rounded
// once (64-bit division) equals the extended quotient rounded to a 64-bit
// float. The extended quotient cannot land on a halfway point between two
// 64-bit floats unless the exact quotient does: c / 100 = c / 4 / 25, whose
// bits beyond the 54th are a fraction j / 25 of the 54th bit, never within
// 2^-11 of it unless j is 0, and then the quotient is exact in both.
bool storeShownValuesOfWholeCents(CalculatorState& state, const ArithmeticFaults& faults) {
  if (faults.pendingError != 0 || !isSmallWhole(state.balanceCents) ||
      !isSmallWhole(state.monthInterestCents) || !isSmallWhole(state.interestToDateCents))
    return false;
  state.balanceShown = state.balanceCents / CentsPerDollar;
  state.monthInterestShown = state.monthInterestCents / CentsPerDollar;
  state.interestToDateShown = state.interestToDateCents / CentsPerDollar;
  return true;
}

}  // namespace

void stepMonth(CalculatorState& state, ArithmeticFaults& faults) {
  if (!stepMonthInWholeCents(state, faults)) schedule_detail::generalStepMonth(state, faults);
}

void storeShownValues(CalculatorState& state, ArithmeticFaults& faults) {
  if (!storeShownValuesOfWholeCents(state, faults))
    schedule_detail::generalStoreShownValues(state, faults);
}

namespace schedule_detail {

void generalStepMonth(CalculatorState& state, ArithmeticFaults& faults) {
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

void generalStoreShownValues(CalculatorState& state, ArithmeticFaults& faults) {
  state.balanceShown = storeDouble(faults, Number(state.balanceCents) / CentsPerDollar);
  checkArithmetic(faults, Location::BalanceShown);
  state.monthInterestShown = storeDouble(faults, Number(state.monthInterestCents) / CentsPerDollar);
  checkArithmetic(faults, Location::MonthInterestShown);
  state.interestToDateShown =
      storeDouble(faults, Number(state.interestToDateCents) / CentsPerDollar);
  checkArithmetic(faults, Location::InterestToDateShown);
}

}  // namespace schedule_detail

// MoneyMask is one field with no literals, so every text of it fits a
// FigureText: the field itself, or the overflow mark and a free text.
static_assert(MoneyMask.size() <= FigureText::Capacity &&
              NumberTextCapacity <= FigureText::Capacity);

void writeMonthRowTexts(const CalculatorState& state, MaskState& mask, MonthRowTexts& row) {
  row.month.setSize(writeNumberText(state.month, row.month.room()));
  startMask(mask, MoneyMask);
  const double shown[] = {state.balanceShown, state.monthInterestShown, state.interestToDateShown};
  writeMaskedNumberTexts(mask, shown, Location::ScheduleRow, row.money);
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
