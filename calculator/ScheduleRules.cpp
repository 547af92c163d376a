// The rules of the schedule and the totals (LoanRules.h).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>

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
static_assert(FLT_EVAL_METHOD == 0, "the shift rounds only if sums of doubles stay doubles");

// Below this no value of a month, nor its product with a rate below 2^400,
// comes near the end of the 64-bit range.
constexpr double ExtendedStepLimit = 0x1p500;

bool isSmallWhole(double x) {
  if (!(std::fabs(x) < WholeCentsLimit)) return false;  // also a not-a-number
  return (x + RoundingShift) - RoundingShift == x;
}

// The values a month step reads and writes, in cents.
struct MonthValues {
  double balance;
  double payment;
  double totalPaid;
  double interestToDate;
  double monthInterest;

  static MonthValues of(const CalculatorState& state) {
    return {state.balanceCents, state.payment, state.totalPaidCents, state.interestToDateCents,
            state.monthInterestCents};
  }
  void storeIn(CalculatorState& state) const {
    state.balanceCents = balance;
    state.payment = payment;
    state.totalPaidCents = totalPaid;
    state.interestToDateCents = interestToDate;
    state.monthInterestCents = monthInterest;
  }
  // The domain of the shortcut: what a month reads is whole and below 2^51.
  bool inDomain() const {
    return isSmallWhole(balance) && isSmallWhole(payment) && isSmallWhole(totalPaid) &&
           isSmallWhole(interestToDate);
  }
  // The same for values known to be whole (sums and differences of whole
  // numbers below 2^53 are exact, and so whole).
  bool belowLimit() const { return below(WholeCentsLimit); }
  // The domain of the extended step: every value finite and below 2^500.
  bool inExtendedDomain() const { return below(ExtendedStepLimit); }

 private:
  bool below(double limit) const {
    return std::fabs(balance) < limit && std::fabs(payment) < limit &&
           std::fabs(totalPaid) < limit && std::fabs(interestToDate) < limit;
  }
};

// The month's interest in whole cents, halves up, of a balance in the
// domain; false when the product leaves it. The largest whole number not
// above 0.5 + the product's 64-bit value d is d rounded to the nearest whole
// number with halves up (0.5 + d is exact in the extended format for
// 0 <= d < 2^51). Only the product of balance and rate is taken in extended
// precision, as the rule takes it.
bool wholeCentsInterest(double balance, double monthlyRate, double& interest) {
  const double product = Extended::productToDouble(balance, monthlyRate);
  if (!(product >= 0 && product < WholeCentsLimit)) return false;
  // The product to the nearest whole number, a half to the even one; a half
  // rounded down goes up instead. No branch: whether the fraction reaches a
  // half is a coin toss that a predictor loses half the time.
  const double nearest = (product + RoundingShift) - RoundingShift;
  interest = nearest + static_cast<double>(product - nearest == InterestRoundingAddend);
  return true;
}

// The rest of the month once its interest is known: every value stays a
// whole number below 2^53, so each sum, difference and store is exact and no
// fault can occur.
void stepWithInterest(MonthValues& v, double interest, bool lastMonth) {
  if (lastMonth) v.payment = interest + v.balance;
  v.totalPaid = v.payment + v.totalPaid;
  double newBalance = v.balance - v.payment + interest;
  if (newBalance < 0) {
    v.payment = newBalance + v.payment;
    v.totalPaid = newBalance + v.totalPaid;
    newBalance = 0;
  }
  v.monthInterest = interest;
  v.balance = newBalance;
  v.interestToDate = interest + v.interestToDate;
}

// One month by the general rule's own arithmetic, in extended precision
// with a store to a 64-bit float after each statement, for values below
// 2^500 and a monthly rate below 2^400: no product, sum or difference can
// then leave the 64-bit range, so the rule's checks find no fault and its
// stores are the roundings alone. Its operations, in its order.
void stepInExtended(MonthValues& v, double monthlyRate, bool lastMonth) {
  const auto product = static_cast<double>(static_cast<Extended>(v.balance) * monthlyRate);
  const auto interest =
      static_cast<double>(floorExtended(static_cast<Extended>(InterestRoundingAddend) + product));
  if (lastMonth) v.payment = static_cast<double>(static_cast<Extended>(interest) + v.balance);
  v.totalPaid = static_cast<double>(static_cast<Extended>(v.payment) + v.totalPaid);
  // Subtract first, then add.
  v.balance = static_cast<double>(static_cast<Extended>(v.balance) - v.payment + interest);
  v.interestToDate = static_cast<double>(static_cast<Extended>(interest) + v.interestToDate);
  if (v.balance < 0) {
    v.payment = static_cast<double>(static_cast<Extended>(v.balance) + v.payment);
    v.totalPaid = static_cast<double>(static_cast<Extended>(v.balance) + v.totalPaid);
    v.balance = 0;
  }
  v.monthInterest = interest;
}

bool rateInExtendedDomain(double monthlyRate) { return std::fabs(monthlyRate) < 0x1p400; }

// The month step of a loan whose balance, payment and sums are whole cents
// below 2^51 in magnitude (most loans, with a computed payment or a typed
// one): the same rule as generalStepMonth, on 64-bit floats and integers,
// which are quicker than the extended format. False, with nothing changed,
// when a value is outside that domain or a fault is pending; the general
// rule then does the month.
//
// A computed payment is not always in the domain: about one loan in nine
// has 100 times its payment one unit in the last place off a whole number
// (64352 at 9.03 percent for 360 months), and takes the general rule every
// month.
bool stepMonthInWholeCents(CalculatorState& state, const ArithmeticFaults& faults) {
  if (faults.pendingError != 0) return false;
  MonthValues v = MonthValues::of(state);
  double interest = 0;
  if (!v.inDomain() || !wholeCentsInterest(v.balance, state.terms.monthlyRate, interest))
    return false;
  stepWithInterest(v, interest, state.month == state.terms.months);
  v.storeIn(state);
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

// The month step of a loan in the extended step's domain, with no fault
// pending: what a loan with a payment off whole cents takes.
bool stepMonthInExtended(CalculatorState& state, const ArithmeticFaults& faults) {
  MonthValues v = MonthValues::of(state);
  if (faults.pendingError != 0 || !v.inExtendedDomain() ||
      !rateInExtendedDomain(state.terms.monthlyRate))
    return false;
  stepInExtended(v, state.terms.monthlyRate, state.month == state.terms.months);
  v.storeIn(state);
  return true;
}

void stepMonth(CalculatorState& state, ArithmeticFaults& faults) {
  if (!stepMonthInWholeCents(state, faults) && !stepMonthInExtended(state, faults))
    schedule_detail::generalStepMonth(state, faults);
}

// The months one after another, as nextMonth, stepMonth, storeShownValues
// and endScheduleIfPaid run them, each by the shortcut that stepMonth would
// take: the values stay in registers, their wholeness is checked once
// (every whole-cents step keeps it), and the shown values are stored once,
// for the last month, the only one whose shown values anything reads.
MonthsRun runMonthsAhead(CalculatorState& state, ArithmeticFaults& faults,
                         std::span<MonthInCents> rows) {
  MonthsRun run{MonthsRun::Done, 0};
  MonthValues v = MonthValues::of(state);
  const double monthlyRate = state.terms.monthlyRate;
  if (faults.pendingError != 0 || !rateInExtendedDomain(monthlyRate))
    return {MonthsRun::LeftTheShortcut, 0};
  bool whole = v.inDomain();
  const bool recording = !rows.empty();
  const std::int16_t months = state.terms.months;
  std::int16_t month = state.month;
  while (month < state.lastMonth) {
    if (recording && run.months == rows.size()) {
      run.outcome = MonthsRun::RowsFull;
      break;
    }
    double interest = 0;
    whole = whole && wholeCentsInterest(v.balance, monthlyRate, interest);
    if (whole) {
      ++month;
      stepWithInterest(v, interest, month == months);
      whole = v.belowLimit();
      run.wholeMonths = run.months + 1;
    } else if (v.inExtendedDomain()) {
      ++month;
      stepInExtended(v, monthlyRate, month == months);
    } else {
      run.outcome = MonthsRun::LeftTheShortcut;
      break;
    }
    if (recording) rows[run.months] = {month, v.balance, v.monthInterest, v.interestToDate};
    ++run.months;
    if (v.balance == 0) month = months;  // paid: the schedule ends after this month
  }
  state.month = month;
  if (run.months > 0) {
    v.storeIn(state);
    storeShownValues(state, faults);
  }
  return run;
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
