// The month step's shortcuts (the product in 64-bit floats away from a
// half, the payment's grid, loans side by side) held to the general rule
// bit for bit, month by month, over random and adversarial months: products
// next to a half cent and next to powers of two, balances from a cent to
// 2^51, rates from tiny to ruinous, payments whole, a unit in the last
// place off whole, fractions of a cent, none and negative, last months.
//
// QUORVANDELITE_MONTH_CASES sets how many months each test draws (CI's
// default keeps its share to seconds; `make test-month-step` draws tens of
// millions, with both extended types).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"

namespace qv::testing {
namespace {

long casesToDraw(long fallback) {
  const char* told = std::getenv("QUORVANDELITE_MONTH_CASES");
  return told != nullptr ? std::atol(told) : fallback;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Month {
  CalculatorState state;
  ArithmeticFaults faults;
  std::optional<RuntimeError> error;
};

template <typename Body>
void run(Month& month, Body body) {
  if (month.error) return;
  try {
    body(month.state, month.faults);
  } catch (const RuntimeErrorRaised& raised) {
    month.error = raised.error;
  }
}

::testing::AssertionResult sameMonth(const Month& fast, const Month& rule) {
  const CalculatorState& a = fast.state;
  const CalculatorState& b = rule.state;
  const std::pair<const char*, std::pair<double, double>> fields[] = {
      {"payment", {a.payment, b.payment}},
      {"balance", {a.balanceCents, b.balanceCents}},
      {"interest", {a.monthInterestCents, b.monthInterestCents}},
      {"interest to date", {a.interestToDateCents, b.interestToDateCents}},
      {"total paid", {a.totalPaidCents, b.totalPaidCents}},
      {"balance shown", {a.balanceShown, b.balanceShown}},
      {"interest shown", {a.monthInterestShown, b.monthInterestShown}},
      {"interest to date shown", {a.interestToDateShown, b.interestToDateShown}},
  };
  for (const auto& [name, values] : fields)
    if (!sameBits(values.first, values.second))
      return ::testing::AssertionFailure()
             << "month " << a.month << ", " << name << ": " << values.first
             << " against the rule's " << values.second;
  if (fast.error != rule.error) return ::testing::AssertionFailure() << "a different error";
  if (a.month != b.month) return ::testing::AssertionFailure() << "a different month";
  return ::testing::AssertionSuccess();
}

std::string describe(const CalculatorState& st) {
  char text[256];
  std::snprintf(text, sizeof text, "balance %a rate %a payment %a paid %a interest %a month %d/%d",
                st.balanceCents, st.terms.monthlyRate, st.payment, st.totalPaidCents,
                st.interestToDateCents, st.month, st.terms.months);
  return text;
}

// Months drawn to meet the shortcuts' edges.
class MonthDraw {
 public:
  explicit MonthDraw(std::uint64_t seed) : random_(seed) {}

  CalculatorState next() {
    CalculatorState st;
    st.terms.months = static_cast<std::int16_t>(below(4) == 0 ? 1 + below(400) : 360);
    st.month =
        below(8) == 0 ? st.terms.months : static_cast<std::int16_t>(1 + below(st.terms.months));
    st.lastMonth = st.terms.months;
    st.balanceCents = balance();
    st.terms.monthlyRate = rateFor(st.balanceCents);
    st.payment = paymentFor(st.balanceCents);
    st.totalPaidCents = totalPaidFor(st.payment);
    if (below(4) == 0) nearTheGridsLimit(st);
    st.interestToDateCents = std::floor(unit() * std::ldexp(1.0, static_cast<int>(below(52))));
    return st;
  }

 private:
  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  double unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }
  double logUniform(int fromPower, int toPower) {
    return std::exp2(fromPower + unit() * (toPower - fromPower));
  }

  double balance() {
    switch (below(6)) {
      case 0: return std::floor(logUniform(0, 51));   // whole cents, any size
      case 1: return std::floor(logUniform(40, 51));  // large
      case 2: return std::floor(unit() * 100);        // a few cents
      case 3: {                                       // next to a power of two
        const double power = std::ldexp(1.0, static_cast<int>(below(51)));
        return std::fmax(0, power + static_cast<double>(below(7)) - 3);
      }
      case 4: return std::floor(logUniform(10, 40)) + unit();  // off whole cents
      default: return std::floor(unit() * 1e10);               // a loan's size
    }
  }

  // A product next to a half cent, next to a power of two, or anywhere.
  double rateFor(double balance) {
    if (balance == 0) return unit() * 0.02;
    switch (below(6)) {
      case 0:
      case 1: {
        // balance * rate within a few units in the last place of k + 1/2.
        const double product = std::fmax(0, std::floor(balance * unit() * 0.03)) + 0.5;
        const double aimed = product + static_cast<double>(static_cast<int>(below(9)) - 4) *
                                           std::ldexp(std::nextafter(product, 1e300) - product,
                                                      -static_cast<int>(below(3)));
        return std::fmax(0, aimed / balance);
      }
      case 2: {
        const double power = std::ldexp(1.0, static_cast<int>(below(50)) - 1);
        return std::nextafter(power / balance, below(2) == 0 ? 0.0 : 1e300);
      }
      case 3: return logUniform(-60, -20);                              // tiny
      case 4: return below(20) == 0 ? 0.5 + unit() * 2 : unit() * 0.5;  // up to ruinous
      default: return std::round(unit() * 3000) / 120000;               // a typed rate
    }
  }

  double paymentFor(double balance) {
    const double whole = std::floor(unit() * std::fmax(1, balance / 50));
    switch (below(7)) {
      case 0:
      case 1: return whole;
      case 2:
      case 3: return std::nextafter(whole + 1, below(2) == 0 ? 0.0 : 1e300);  // a unit off
      case 4: return unit() * balance / 10;                                   // fractions of a cent
      case 5: return below(2) == 0 ? 0.0 : -std::floor(unit() * 1000);
      default: return balance * (1 + unit());  // pays it off
    }
  }

  // A balance or a total paid next to where a payment's grid (a power of
  // two that divides the payment, at most 1) stops making every sum exact:
  // 2^63 or 2^64 times its unit.
  void nearTheGridsLimit(CalculatorState& st) {
    const double size = std::fabs(st.payment);
    if (size == 0 || size >= 0x1p52) return;
    const double grid = std::fmin(1, std::ldexp(1.0, std::ilogb(size) - 52));
    const double near =
        std::floor(std::ldexp(grid, 62 + static_cast<int>(below(3))) * (0.9 + unit() * 0.2));
    if (below(2) == 0) {
      st.balanceCents = near;
      st.totalPaidCents = 0;
      st.interestToDateCents = 0;
    } else {
      st.totalPaidCents = near;
    }
  }

  // What many months of the payment add up to (on the payment's grid), or
  // any whole number.
  double totalPaidFor(double payment) {
    if (below(3) == 0) return std::floor(logUniform(0, 50));
    double total = 0;
    const auto months = below(400);
    for (std::uint64_t m = 0; m < months; ++m) total = payment + total;
    return total;
  }

  std::mt19937_64 random_;
};

// How close to a half the month's product lies, in its units in the last
// place: within one, only the extended product can tell.
bool productNextToAHalf(const CalculatorState& st) {
  const double product = st.balanceCents * st.terms.monthlyRate;
  const double fraction = product - std::floor(product);
  return product < 0x1p50 && std::fabs(fraction - 0.5) <= product * 0x1p-52;
}

TEST(MonthStepShortcuts, EveryMonthStepsAsTheGeneralRule) {
  MonthDraw draw(20270103);
  const long cases = casesToDraw(400000);
  long nextToAHalf = 0;
  long offWholeCents = 0;
  for (long i = 0; i < cases; ++i) {
    Month fast;
    fast.state = draw.next();
    Month rule = fast;
    if (productNextToAHalf(fast.state)) ++nextToAHalf;
    if (std::floor(fast.state.payment) != fast.state.payment) ++offWholeCents;
    run(fast, stepMonth);
    run(rule, schedule_detail::generalStepMonth);
    ASSERT_TRUE(sameMonth(fast, rule)) << describe(rule.state);
    run(fast, storeShownValues);
    run(rule, schedule_detail::generalStoreShownValues);
    ASSERT_TRUE(sameMonth(fast, rule)) << describe(rule.state);
  }
  // The draw meets the edges it is for, many times.
  EXPECT_GT(nextToAHalf, cases / 50);
  EXPECT_GT(offWholeCents, cases / 10);
}

// The loan's months after the current one (which has had its row and its
// paid test) to its end, by the general rule alone or with the shortcuts
// of stepMonth, as the schedule runs them.
template <auto Step, auto StoreShownValues>
void monthsToTheEnd(Month& month) {
  while (!month.error && nextMonth(month.state)) {
    run(month, Step);
    run(month, StoreShownValues);
    run(month,
        [](CalculatorState& st, ArithmeticFaults& faults) { endScheduleIfPaid(st, faults); });
  }
}

// Loans side by side to their ends, each from a drawn month (the first they
// run), against each loan on its own by the general rule: the same values
// and the same last month, whichever lane a loan had and whichever loans it
// went with.
TEST(MonthStepShortcuts, LoansSideBySideEndAsEachByTheRule) {
  MonthDraw draw(20270104);
  std::mt19937_64 random(7);
  const long cases = casesToDraw(400000);
  long months = 0;
  long nextToAHalf = 0;
  while (months < cases) {
    const std::size_t count = 1 + random() % 13;
    std::vector<Month> loans(count);
    std::vector<Month> expected(count);
    std::vector<LoanRunAhead> going;
    for (std::size_t k = 0; k < count; ++k) {
      Month& loan = loans[k];
      do loan.state = draw.next();
      while (loan.state.balanceCents == 0);  // a paid loan has ended
      // A few months to the end, or many; the month before the drawn one
      // has had its row.
      const int first = random() % 4 != 0 ? std::max<int>(loan.state.month,
                                                          loan.state.terms.months - random() % 6)
                                          : loan.state.month;
      loan.state.month = static_cast<std::int16_t>(first - 1);
      if (productNextToAHalf(loan.state)) ++nextToAHalf;
      months += loan.state.terms.months - loan.state.month;
      expected[k] = loan;
      monthsToTheEnd<schedule_detail::generalStepMonth, schedule_detail::generalStoreShownValues>(
          expected[k]);
      going.push_back({&loan.state, &loan.faults, {MonthsRun::Done, 0}, {}});
    }
    runMonthsAheadTogether(going);
    for (std::size_t k = 0; k < count; ++k) {
      Month& loan = loans[k];
      if (going[k].error) loan.error = going[k].error;
      // Where the run left the shortcuts, the rules go on month by month.
      if (going[k].run.outcome == MonthsRun::LeftTheShortcut)
        monthsToTheEnd<stepMonth, storeShownValues>(loan);
      ASSERT_TRUE(sameMonth(loan, expected[k])) << describe(expected[k].state);
    }
  }
  EXPECT_GT(nextToAHalf, cases / 2000);
}

}  // namespace
}  // namespace qv::testing
