// The rules of the schedule and the totals (LoanRules.h).
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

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

// Below this a month's product in 64-bit floats stands for the extended one
// unless it lies next to a half (wholeCentsInterest).
constexpr double DoubleProductLimit = 0x1p50;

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
// domain; false when the product leaves it. The rule takes the product P of
// balance and rate in extended precision, stored to a 64-bit float, and
// keeps the largest whole number not above 0.5 + P (0.5 + P is exact in the
// extended format for 0 <= P < 2^51): P rounded to the nearest whole
// number, halves up.
//
// The product is first taken in 64-bit floats alone, off the extended
// format: d = balance * rate, the exact product rounded once. P is the same
// product rounded twice, to 64 bits and then to 53; that can land on a
// neighbour of d, never further (rounding is monotone, and d and the points
// halfway to its neighbours are 64-bit values: the product lies between two
// of them, and so does its 64-bit rounding), so |P - d| <= ulp(d) <=
// d * 2^-52 for a normal d (and for d below 1/4 both are below 1/2 and give
// 0). The rounding to whole cents changes only at the halves k + 1/2; so
// when d is more than d * 2^-52 away from the nearest half, P rounds as d
// does, and d is not a half, so to its nearest whole number. The distance
// |d - nearest| - 1/2 is exact for d below 2^50 (both terms are multiples
// of ulp(d) below 1, Sterbenz for |d - nearest| >= 1/4, and above the bound
// anyway otherwise). Only a product that close to a half (about one month
// in 2^40 at a loan's sizes) takes the extended product.
[[gnu::always_inline]] inline bool wholeCentsInterest(double balance, double monthlyRate,
                                                      double& interest) {
  const double quick = balance * monthlyRate;
  const double quickNearest = (quick + RoundingShift) - RoundingShift;
  if (quick >= 0 && quick < DoubleProductLimit &&
      InterestRoundingAddend - std::fabs(quick - quickNearest) > quick * 0x1p-52) [[likely]] {
    interest = quickNearest;
    return true;
  }
  const double product = Extended::productToDouble(balance, monthlyRate);
  if (!(product >= 0 && product < WholeCentsLimit)) return false;
  // The product to the nearest whole number, a half to the even one; a half
  // rounded down goes up instead.
  const double nearest = (product + RoundingShift) - RoundingShift;
  interest = nearest + static_cast<double>(product - nearest == InterestRoundingAddend);
  return true;
}

// The month's end in 64-bit floats, its payment, new balance and interest
// known: the payment into the total paid, a balance below zero taken off
// the payment and the total, then the stores. The caller has made sure that
// every sum is exact.
[[gnu::always_inline]] inline void endMonth(MonthValues& v, double payment, double newBalance,
                                            double interest) {
  v.payment = payment;
  v.totalPaid = payment + v.totalPaid;
  if (newBalance < 0) {
    v.payment = newBalance + v.payment;
    v.totalPaid = newBalance + v.totalPaid;
    newBalance = 0;
  }
  v.monthInterest = interest;
  v.balance = newBalance;
  v.interestToDate = interest + v.interestToDate;
}

// The rest of the month once its interest is known: every value stays a
// whole number below 2^53, so each sum, difference and store is exact and no
// fault can occur.
void stepWithInterest(MonthValues& v, double interest, bool lastMonth) {
  if (lastMonth) v.payment = interest + v.balance;
  endMonth(v, v.payment, v.balance - v.payment + interest, interest);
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

// A loan whose payment is off whole cents (a computed payment can be 100
// times a unit in the last place off a whole number of cents, 64352 at
// 9.03 percent for 360 months) has, from its first month, every
// value a multiple of a power of two q <= 1 that divides the payment
// (q = ulp(payment) or 1, whichever is less): the balance starts whole and
// the interests are whole; a sum of multiples of q is one, and its rounding
// to 64 or 53 bits is one too (to a coarser grid of powers of two, or,
// below 2^53 q, no rounding at all). Below 2^64 q every such value is a
// 64-bit value, so each sum and difference of the rule in extended
// precision is exact and only its store to a 64-bit float rounds:
//   total paid  = round(payment + total paid)   = payment + totalPaid in doubles
//   balance     = round(balance - payment + interest)
//               = (balance + interest) - payment in doubles, when
//                 balance + interest is itself exact in doubles
// and the rest as stepWithInterest has it. The limit 2^64 q is checked on
// the sums as doubles: rounding is monotone and 2^64 q is a double, so a
// rounded sum below it is an exact sum below it.
struct PaymentGrid {
  double unit = 0;   // q; 0 where the payment has no such grid
  double limit = 0;  // 2^64 q

  static PaymentGrid of(double payment) {
    const double magnitude = std::fabs(payment);
    // Where the grid's unit is a normal double and its limit stays finite.
    if (!(magnitude >= 0x1p-900 && magnitude < 0x1p900)) return {};
    const double unit = std::fmin(1.0, ulpOf(magnitude));
    return {unit, unit * 0x1p64};
  }
  // Whether x is a multiple of the unit (x / unit is exact, a power of two).
  bool holds(double x) const {
    if (unit == 0) return false;
    const double units = x / unit;
    return std::fabs(units) < 0x1p1000 && std::floor(units) == units;
  }

 private:
  // 2^(e - 52) for a normal x in [2^e, 2^(e+1)).
  static double ulpOf(double x) {
    constexpr std::uint64_t ExponentBits = 0x7ff0000000000000;
    constexpr std::uint64_t FiftyTwo = std::uint64_t{52} << 52;
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) & ExponentBits) - FiftyTwo);
  }
};

// One month of a loan on its payment's grid (PaymentGrid), in 64-bit
// floats; false, with nothing changed, when a sum would leave what the
// grid makes exact: the month then takes the extended step.
[[gnu::always_inline]] inline bool stepOnGrid(MonthValues& v, double monthlyRate, bool lastMonth,
                                              double limit) {
  double interest = 0;
  if (!(v.balance >= 0) || !wholeCentsInterest(v.balance, monthlyRate, interest)) return false;
  // balance + interest, exact: with balance >= interest >= 0 the rounded
  // sum less the balance is exact (as in Fast2Sum), so it is the interest
  // only if nothing was rounded off.
  const double balanceAndInterest = v.balance + interest;
  const double payment = lastMonth ? balanceAndInterest : v.payment;
  const double paymentSize = std::fabs(payment);
  if (!(v.balance >= interest && balanceAndInterest - v.balance == interest &&
        balanceAndInterest + paymentSize < limit && std::fabs(v.totalPaid) + paymentSize < limit &&
        v.interestToDate < 0x1p52))
    return false;
  // A balance below zero is at most the payment: its sums stay below the limit.
  endMonth(v, payment, balanceAndInterest - payment, interest);
  return true;
}

// The months of a loan one after another in registers, each by the
// shortcut of its domain: whole cents while every value is whole and
// below 2^51, then the payment's grid where its sums stay exact, then the
// extended step; none where the general rules are needed.
class MonthsAhead {
 public:
  enum class Step : std::uint8_t { WholeCents, OnTheGrid, Extended, NeedsTheRules };

  MonthsAhead() = default;
  explicit MonthsAhead(const CalculatorState& state)
      : v_(MonthValues::of(state)),
        monthlyRate_(state.terms.monthlyRate),
        months_(state.terms.months),
        lastMonth_(state.lastMonth),
        month_(state.month),
        whole_(v_.inDomain()) {
    const PaymentGrid grid = PaymentGrid::of(v_.payment);
    if (grid.holds(v_.balance) && grid.holds(v_.totalPaid) && isSmallWhole(v_.interestToDate))
      gridLimit_ = grid.limit;
  }

  bool more() const { return !paid_ && month_ < lastMonth_; }

  [[gnu::always_inline]] Step step() {
    const bool lastMonth = month_ + 1 == months_;
    Step taken = Step::WholeCents;
    double interest = 0;
    if (whole_ && wholeCentsInterest(v_.balance, monthlyRate_, interest)) [[likely]] {
      stepWithInterest(v_, interest, lastMonth);
      whole_ = v_.belowLimit();
    } else {
      whole_ = false;
      taken = Step::OnTheGrid;
      if (gridLimit_ == 0 || !stepOnGrid(v_, monthlyRate_, lastMonth, gridLimit_)) {
        if (!v_.inExtendedDomain()) return Step::NeedsTheRules;
        stepInExtended(v_, monthlyRate_, lastMonth);
        taken = Step::Extended;
      }
    }
    ++month_;
    paid_ = v_.balance == 0;  // the schedule ends after this month
    return taken;
  }

  // The month last run, and its values.
  std::int16_t month() const { return month_; }
  const MonthValues& values() const { return v_; }

  // For loans side by side (SideBySide): the months still to run, and half
  // the limit of the grid that the one step there serves (whole cents are
  // the grid of 1); 0 where there is none.
  int monthsLeft() const { return paid_ ? 0 : lastMonth_ - month_; }
  double halfGridLimit() const {
    if (whole_ && std::floor(v_.payment) == v_.payment) return 0x1p63;
    return gridLimit_ / 2;
  }
  double monthlyRate() const { return monthlyRate_; }
  // Months run by that step: the values, and the months now left.
  void ranSideBySide(const MonthValues& v, int monthsLeft) {
    v_ = v;
    month_ = static_cast<std::int16_t>(lastMonth_ - monthsLeft);
  }
  // A paid loan's counter moves on to the last month, as endScheduleIfPaid
  // sets it.
  void storeIn(CalculatorState& state) const {
    state.month = paid_ ? months_ : month_;
    v_.storeIn(state);
  }

 private:
  MonthValues v_{};
  double monthlyRate_ = 0;
  double gridLimit_ = 0;  // 0: not on the payment's grid
  std::int16_t months_ = 0;
  std::int16_t lastMonth_ = 0;
  std::int16_t month_ = 0;
  bool whole_ = false;
  bool paid_ = false;
};

// The month step of a loan whose balance, payment and sums are whole cents
// below 2^51 in magnitude (most loans, with a computed payment or a typed
// one): the same rule as generalStepMonth, on 64-bit floats and integers,
// which are quicker than the extended format. False, with nothing changed,
// when a value is outside that domain or a fault is pending; the general
// rule then does the month.
//
// A computed payment is not always in the domain: some loans have 100
// times their payment one unit in the last place off a whole number (64352
// at 9.03 percent for 360 months); they take the payment's grid
// (stepMonthOnGrid).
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
// pending: what a month that neither whole cents nor the payment's grid
// serves takes.
bool stepMonthInExtended(CalculatorState& state, const ArithmeticFaults& faults) {
  MonthValues v = MonthValues::of(state);
  if (faults.pendingError != 0 || !v.inExtendedDomain() ||
      !rateInExtendedDomain(state.terms.monthlyRate))
    return false;
  stepInExtended(v, state.terms.monthlyRate, state.month == state.terms.months);
  v.storeIn(state);
  return true;
}

// The month step of a loan on its payment's grid, with no fault pending.
bool stepMonthOnGrid(CalculatorState& state, const ArithmeticFaults& faults) {
  if (faults.pendingError != 0 || !rateInExtendedDomain(state.terms.monthlyRate)) return false;
  MonthValues v = MonthValues::of(state);
  const PaymentGrid grid = PaymentGrid::of(v.payment);
  if (!grid.holds(v.balance) || !grid.holds(v.totalPaid) || !isSmallWhole(v.interestToDate) ||
      !stepOnGrid(v, state.terms.monthlyRate, state.month == state.terms.months, grid.limit))
    return false;
  v.storeIn(state);
  return true;
}

void stepMonth(CalculatorState& state, ArithmeticFaults& faults) {
  if (!stepMonthInWholeCents(state, faults) && !stepMonthOnGrid(state, faults) &&
      !stepMonthInExtended(state, faults))
    schedule_detail::generalStepMonth(state, faults);
}

// The months one after another, as nextMonth, stepMonth, storeShownValues
// and endScheduleIfPaid run them, each by the shortcut that stepMonth would
// take: the values stay in registers, their wholeness is checked once
// (every whole-cents step keeps it), and the shown values are stored once,
// for the last month, the only one whose shown values anything reads.
MonthsRun runMonthsAhead(CalculatorState& state, ArithmeticFaults& faults,
                         std::span<MonthInCents> rows) {
  if (faults.pendingError != 0 || !rateInExtendedDomain(state.terms.monthlyRate))
    return {MonthsRun::LeftTheShortcut, 0};
  MonthsRun run{MonthsRun::Done, 0};
  MonthsAhead loan(state);
  const bool recording = !rows.empty();
  while (loan.more()) {
    if (recording && run.months == rows.size()) {
      run.outcome = MonthsRun::RowsFull;
      break;
    }
    const MonthsAhead::Step taken = loan.step();
    if (taken == MonthsAhead::Step::NeedsTheRules) {
      run.outcome = MonthsRun::LeftTheShortcut;
      break;
    }
    if (taken == MonthsAhead::Step::WholeCents && run.wholeMonths == run.months)
      run.wholeMonths = run.months + 1;
    if (recording) {
      const MonthValues& v = loan.values();
      rows[run.months] = {loan.month(), v.balance, v.monthInterest, v.interestToDate};
    }
    ++run.months;
  }
  loan.storeIn(state);
  if (run.months > 0) storeShownValues(state, faults);
  return run;
}

namespace {

// Loans side by side for the totals, a month of each in turn (each month
// waits for the one before it; the other loans' months fill the wait), in
// arrays that stay in registers. Each month takes one step that serves
// whole cents and a payment's grid alike (both are grids of a unit q <= 1
// that divides the payment: stepOnGrid's argument, with q = 1 for whole
// cents), while nothing calls for more: the interest from the product in
// doubles away from a half (wholeCentsInterest), neither the last month nor
// a paid one, balance + interest exact, that sum and the interest to date
// below the lane's limit (2^63 q, and at most 2^52 so that whole interests
// add up exactly), and the total paid below half of it to the last month
// (checked when the loan is loaded): with the payment below 2^53 q, every
// sum is below 2^64 q. A month that is not such is its loan's own
// MonthsAhead step; a slot whose loan ended takes the next loan, or a
// parked value whose month always takes the one step and changes nothing.
// `Recording`: each month's row in cents goes into its loan's columns.
template <bool Recording>
class SideBySide {
 public:
  static constexpr std::size_t Lanes = MonthsAheadTogether;

  // The lanes' values, a loan a lane.
  struct Values {
    std::array<double, Lanes> balance{}, payment{}, totalPaid{}, interestToDate{}, monthInterest{},
        rate{};
    // The bound below which balance + interest and the interest to date
    // keep every sum exact: half the grid's limit, and at most 2^52.
    std::array<double, Lanes> limit{};
    std::array<int, Lanes> left{};  // months still to run
    // Where the next row goes, and 1 to move on after it (0 for a parked
    // lane, which writes over a row of its own).
    std::array<double*, Lanes> balanceAt{}, interestAt{}, interestToDateAt{};
    std::array<std::size_t, Lanes> rowStride{};
  };

  explicit SideBySide(std::span<LoanRunAhead> loans, std::span<const MonthColumnsInCents> rows = {})
      : loans_(loans), rows_(rows) {
    for (LoanRunAhead& loan : loans_) {
      loan.run = {MonthsRun::Done, 0};
      loan.rowsInWholeCents = true;
      loan.error.reset();
    }
    for (std::size_t k = 0; k < Lanes; ++k) takeNextLoan(k);
  }

  void run() {
    while (going_ > 0) {
      const unsigned stopped = monthsSideBySide();
      for (std::size_t k = 0; k < Lanes; ++k) {
        if (owner_[k] == Parked) {
          values_.left[k] = std::numeric_limits<int>::max();  // never runs out
          continue;
        }
        lanes_[k].ranSideBySide(laneValues(k), values_.left[k]);
        loans_[owner_[k]].run.months += static_cast<std::size_t>(leftAtLoad_[k] - values_.left[k]);
      }
      for (std::size_t k = 0; k < Lanes; ++k)
        if ((stopped >> k & 1) != 0 && owner_[k] != Parked) ownStep(k);
    }
  }

 private:
  static constexpr std::size_t Parked = ~std::size_t{0};

  // The months side by side until one lane's month needs its own step;
  // which lanes those are, their month not run. The values are copied to
  // locals for the loop, so that they stay in registers.
  unsigned monthsSideBySide() {
    leftAtLoad_ = values_.left;
    Values v = values_;
    unsigned stopped = 0;
    do {
      stopped = [&v]<std::size_t... K>(std::index_sequence<K...>) {
        return ((oneStep<K>(v) ? 0u : 1u << K) | ...);
      }
      (std::make_index_sequence<Lanes>{});
    } while (stopped == 0);
    values_ = v;
    return stopped;
  }

  // The one step, where the lane's loan was found fit for it at its load
  // (loadedFit): a balance above 0, a rate from 0 to 1/2 (so that the
  // interest is at most the balance, and the rounded sum balance + interest
  // less the balance is exact), a payment from 0, and a total paid that
  // stays below the limit to the last month. The distance of the product
  // from a half is more than its tolerance only below 2^51 (from there on
  // the tolerance is 1/2 or more), where the rounding by the shift holds.
  template <std::size_t K>
  [[gnu::always_inline]] static bool oneStep(Values& v) {
    const double balance = v.balance[K];
    const double quick = balance * v.rate[K];
    const double interest = (quick + RoundingShift) - RoundingShift;
    const double balanceAndInterest = balance + interest;
    const double newBalance = balanceAndInterest - v.payment[K];
    // The tests as 0 or 1, taken together by `&` (clang warns of `&` on
    // bools): no branch for each.
    const int stepped =
        static_cast<int>(InterestRoundingAddend - std::fabs(quick - interest) > quick * 0x1p-52) &
        static_cast<int>(balanceAndInterest - balance == interest) &
        static_cast<int>(std::max(balanceAndInterest, v.interestToDate[K]) < v.limit[K]) &
        static_cast<int>(v.left[K] > 1) & static_cast<int>(newBalance > 0);
    if (!stepped) [[unlikely]]
      return false;
    v.balance[K] = newBalance;
    v.totalPaid[K] = v.payment[K] + v.totalPaid[K];
    v.interestToDate[K] = interest + v.interestToDate[K];
    v.monthInterest[K] = interest;
    --v.left[K];
    if constexpr (Recording) {
      *v.balanceAt[K] = newBalance;
      *v.interestAt[K] = interest;
      *v.interestToDateAt[K] = v.interestToDate[K];
      v.balanceAt[K] += v.rowStride[K];
      v.interestAt[K] += v.rowStride[K];
      v.interestToDateAt[K] += v.rowStride[K];
    }
    return true;
  }

  MonthValues laneValues(std::size_t k) const {
    const Values& v = values_;
    return {v.balance[k], v.payment[k], v.totalPaid[k], v.interestToDate[k], v.monthInterest[k]};
  }
  // Whether the lane's loan is fit for the one step (oneStep), as loaded.
  static bool loadedFit(const MonthsAhead& lane) {
    const MonthValues& v = lane.values();
    const double limit = std::min(lane.halfGridLimit(), 0x1p52);
    const double rate = lane.monthlyRate();
    // The total paid grows by the payment a month (each sum rounded at most
    // once, less than a part in 2^37 over 32767 months), to the end.
    const double lastTotalPaid = v.totalPaid + v.payment * lane.monthsLeft();
    return v.balance > 0 && rate >= 0 && rate <= 0.5 && v.payment >= 0 && v.totalPaid >= 0 &&
           lastTotalPaid < limit / 2;
  }
  void load(std::size_t k) {
    const MonthsAhead& lane = lanes_[k];
    const MonthValues& m = lane.values();
    Values& v = values_;
    v.balance[k] = m.balance;
    v.payment[k] = m.payment;
    v.totalPaid[k] = m.totalPaid;
    v.interestToDate[k] = m.interestToDate;
    v.monthInterest[k] = m.monthInterest;
    v.rate[k] = lane.monthlyRate();
    v.limit[k] = std::min(lane.halfGridLimit(), 0x1p52);
    v.left[k] = lane.monthsLeft();
    if constexpr (Recording) {
      // Rows in whole cents below 2^51, for their shown values to need no
      // test: on the grid of whole cents, every value below 2^50 as it
      // comes (the interests added are from 0 to the balance), and the
      // one step kept below 2^50; the interest to date then stays below 2^51.
      LoanRunAhead& loan = loans_[owner_[k]];
      if (lane.halfGridLimit() == 0x1p63 && std::fabs(m.interestToDate) < 0x1p50)
        v.limit[k] = std::min(v.limit[k], 0x1p50);
      else
        loan.rowsInWholeCents = false;
      const MonthColumnsInCents& rows = rows_[owner_[k]];
      const std::size_t at = loan.run.months;
      v.balanceAt[k] = rows.balance + at;
      v.interestAt[k] = rows.monthInterest + at;
      v.interestToDateAt[k] = rows.interestToDate + at;
      v.rowStride[k] = 1;
    }
  }
  // The lane's month just run by its own step, as its loan's next row.
  void record(std::size_t k) {
    if constexpr (Recording) {
      const MonthColumnsInCents& rows = rows_[owner_[k]];
      const std::size_t at = loans_[owner_[k]].run.months;
      const MonthValues& m = lanes_[k].values();
      rows.balance[at] = m.balance;
      rows.monthInterest[at] = m.monthInterest;
      rows.interestToDate[at] = m.interestToDate;
      if (!isSmallWhole(m.balance) || !isSmallWhole(m.monthInterest) ||
          !isSmallWhole(m.interestToDate))
        loans_[owner_[k]].rowsInWholeCents = false;
    }
  }
  // A value whose month always takes the one step and changes nothing.
  void park(std::size_t k) {
    owner_[k] = Parked;
    Values& v = values_;
    v.balance[k] = 1;
    v.payment[k] = v.totalPaid[k] = v.interestToDate[k] = v.monthInterest[k] = v.rate[k] = 0;
    v.limit[k] = 2;
    v.left[k] = std::numeric_limits<int>::max();
    v.balanceAt[k] = &parkedRow_[0];
    v.interestAt[k] = &parkedRow_[1];
    v.interestToDateAt[k] = &parkedRow_[2];
    v.rowStride[k] = 0;
  }

  // The lane's month by its loan's own step; a loan whose months go on in
  // extended precision runs alone to its end.
  void ownStep(std::size_t k) {
    MonthsAhead& lane = lanes_[k];
    LoanRunAhead& loan = loans_[owner_[k]];
    const MonthsAhead::Step taken = lane.step();
    if (taken == MonthsAhead::Step::NeedsTheRules) {
      endLoan(k, MonthsRun::LeftTheShortcut);
      return;
    }
    record(k);
    ++loan.run.months;
    if (!lane.more()) {
      endLoan(k, MonthsRun::Done);
      return;
    }
    if (taken == MonthsAhead::Step::Extended || !loadedFit(lane)) {
      runAlone(k);
      return;
    }
    load(k);
  }

  void runAlone(std::size_t k) {
    MonthsAhead& lane = lanes_[k];
    LoanRunAhead& loan = loans_[owner_[k]];
    while (lane.more()) {
      if (lane.step() == MonthsAhead::Step::NeedsTheRules) {
        endLoan(k, MonthsRun::LeftTheShortcut);
        return;
      }
      record(k);
      ++loan.run.months;
    }
    endLoan(k, MonthsRun::Done);
  }

  void endLoan(std::size_t k, MonthsRun::Outcome outcome) {
    LoanRunAhead& loan = loans_[owner_[k]];
    loan.run.outcome = outcome;
    if (loan.run.months > 0) {
      lanes_[k].storeIn(*loan.state);
      try {
        storeShownValues(*loan.state, *loan.faults);
      } catch (const RuntimeErrorRaised& raised) {
        loan.error = raised.error;
      }
    }
    --going_;
    takeNextLoan(k);
  }

  void takeNextLoan(std::size_t k) {
    park(k);
    while (next_ < loans_.size()) {
      LoanRunAhead& loan = loans_[next_];
      owner_[k] = next_++;
      ++going_;
      if (loan.faults->pendingError != 0 || !rateInExtendedDomain(loan.state->terms.monthlyRate)) {
        loan.run.outcome = MonthsRun::LeftTheShortcut;
        --going_;
        park(k);
        continue;
      }
      lanes_[k] = MonthsAhead(*loan.state);
      if (Recording && rows_[owner_[k]].room < static_cast<std::size_t>(lanes_[k].monthsLeft())) {
        loan.run.outcome = MonthsRun::RowsFull;
        --going_;
        park(k);
        continue;
      }
      if (!lanes_[k].more()) {
        endLoan(k, MonthsRun::Done);
        return;
      }
      if (!loadedFit(lanes_[k])) {
        runAlone(k);
        return;
      }
      load(k);
      return;
    }
  }

  std::span<LoanRunAhead> loans_;
  std::span<const MonthColumnsInCents> rows_;
  std::array<double, 3> parkedRow_{};
  std::size_t next_ = 0;
  std::size_t going_ = 0;
  std::array<MonthsAhead, Lanes> lanes_;
  std::array<std::size_t, Lanes> owner_{};
  Values values_;
  std::array<int, Lanes> leftAtLoad_{};
};

}  // namespace

void runMonthsAheadTogether(std::span<LoanRunAhead> loans) { SideBySide<false>(loans).run(); }

void runMonthsAheadTogether(std::span<LoanRunAhead> loans,
                            std::span<const MonthColumnsInCents> rows) {
  SideBySide<true>(loans, rows).run();
}

void storeShownValues(CalculatorState& state, ArithmeticFaults& faults) {
  if (!storeShownValuesOfWholeCents(state, faults))
    schedule_detail::generalStoreShownValues(state, faults);
}

namespace {

// Two values at once, in the vector types that GCC and Clang both know
// (one register where the target has them, two scalars where not).
using TwoDoubles = double __attribute__((vector_size(16)));
using TwoMasks = std::int64_t __attribute__((vector_size(16)));

TwoDoubles twoAt(const double* at) {
  TwoDoubles x;
  std::memcpy(&x, at, sizeof x);
  return x;
}

// All 1s where x is not whole below 2^51 (isSmallWhole), with no branch.
TwoMasks notSmallWhole(TwoDoubles x) {
  const TwoDoubles size = x < 0 ? -x : x;
  return ~(size < WholeCentsLimit) | (((x + RoundingShift) - RoundingShift) != x);
}

}  // namespace

// Rows in whole cents, the most, take storeShownValuesOfWholeCents's
// quotients a piece at a time (a loop with no branch); a piece with a row
// outside them takes storeShownValues row by row.
void storeShownValuesInPlace(MonthColumnsInCents rows, std::size_t count, bool inWholeCents,
                             CalculatorState& scratch, ArithmeticFaults& faults) {
  constexpr std::size_t Piece = 64;
  double* const balance = rows.balance;
  double* const interest = rows.monthInterest;
  double* const toDate = rows.interestToDate;
  // storeShownValuesOfWholeCents's quotients, on rows from `first` to `end`.
  const auto inDollars = [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      balance[i] /= CentsPerDollar;
      interest[i] /= CentsPerDollar;
      toDate[i] /= CentsPerDollar;
    }
  };
  if (inWholeCents && faults.pendingError == 0) {
    inDollars(0, count);
    return;
  }
  for (std::size_t first = 0; first < count; first += Piece) {
    const std::size_t end = std::min(count, first + Piece);
    TwoMasks outside{};
    std::size_t i = first;
    for (; i + 2 <= end; i += 2)
      outside |= notSmallWhole(twoAt(balance + i)) | notSmallWhole(twoAt(interest + i)) |
                 notSmallWhole(twoAt(toDate + i));
    bool whole = faults.pendingError == 0 && (outside[0] | outside[1]) == 0;
    for (; i < end; ++i)
      whole =
          whole && isSmallWhole(balance[i]) && isSmallWhole(interest[i]) && isSmallWhole(toDate[i]);
    if (whole) {
      inDollars(first, end);
      continue;
    }
    for (std::size_t i = first; i < end; ++i) {
      scratch.balanceCents = balance[i];
      scratch.monthInterestCents = interest[i];
      scratch.interestToDateCents = toDate[i];
      storeShownValues(scratch, faults);
      balance[i] = scratch.balanceShown;
      interest[i] = scratch.monthInterestShown;
      toDate[i] = scratch.interestToDateShown;
    }
  }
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
