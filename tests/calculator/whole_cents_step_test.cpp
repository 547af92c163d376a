// The month step and the shown values take a shortcut for whole cents; it
// is held to the general rule here, month by month and bit for bit, over
// random loans with computed and typed payments (whole cents, fractions of a
// cent, none, negative, huge) and rates from tiny to ruinous.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"

namespace qv::testing {
namespace {

struct Step {
  CalculatorState state;
  ArithmeticFaults faults;
  std::optional<RuntimeError> error;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every number the schedule and the totals read, compared bit for bit.
::testing::AssertionResult sameFigures(const Step& fast, const Step& general) {
  const CalculatorState& a = fast.state;
  const CalculatorState& b = general.state;
  const std::pair<double, double> fields[] = {
      {a.payment, b.payment},
      {a.balanceCents, b.balanceCents},
      {a.monthInterestCents, b.monthInterestCents},
      {a.interestToDateCents, b.interestToDateCents},
      {a.totalPaidCents, b.totalPaidCents},
      {a.balanceShown, b.balanceShown},
      {a.monthInterestShown, b.monthInterestShown},
      {a.interestToDateShown, b.interestToDateShown},
  };
  for (const auto& [x, y] : fields) {
    if (!sameBits(x, y))
      return ::testing::AssertionFailure()
             << "month " << a.month << ": " << x << " against the rule's " << y;
  }
  if (fast.error != general.error) return ::testing::AssertionFailure() << "a different error";
  if (a.month != b.month) return ::testing::AssertionFailure() << "a different month";
  return ::testing::AssertionSuccess();
}

template <typename Body>
void run(Step& step, Body body) {
  if (step.error) return;
  try {
    body(step.state, step.faults);
  } catch (const RuntimeErrorRaised& raised) {
    step.error = raised.error;
  }
}

struct TypedLoan {
  double amount;
  double rate;
  double months;
  std::optional<double> payment;
};

// How many months the comparisons ran, and how many of them had a balance or
// payment outside whole cents below 2^51 (the general rule's own domain).
struct Coverage {
  long months = 0;
  long outsideWholeCents = 0;
};

bool isSmallWholeCents(double x) { return std::fabs(x) < 0x1p51 && std::floor(x) == x; }

// The loan entered as the entry screen and the menu do it (an amount the
// screen would ask for again stops it here).
void enterLoan(Step& step, const TypedLoan& loan) {
  run(step, [&](CalculatorState& st, ArithmeticFaults& faults) {
    if (enterAmount(st, faults, loan.amount) != AmountVerdict::Accepted)
      raiseRuntimeError(ErrorNumber::IllegalFunctionCall, 1);
    enterRate(st, faults, loan.rate);
    enterMonths(st, faults, loan.months);
    deriveMonthlyRate(st, faults);
    computePayment(st, faults);
    savePayment(st, faults);
    if (loan.payment) {
      storePaymentOverride(st, faults, *loan.payment);
      savePayment(st, faults);
    }
  });
}

// Runs the loan's schedule twice in step, with and without the shortcut;
// the run-time error that ended it, if any.
std::optional<RuntimeError> expectSameSchedule(const TypedLoan& loan, Coverage& coverage) {
  Step fast;
  enterLoan(fast, loan);
  if (fast.error) return fast.error;  // the entry's own tests cover what stops there
  bool anyMonth = false;
  run(fast,
      [&](CalculatorState& st, ArithmeticFaults& faults) { anyMonth = startSchedule(st, faults); });
  Step general = fast;
  for (bool more = anyMonth && !fast.error; more;) {
    ++coverage.months;
    if (!isSmallWholeCents(fast.state.balanceCents) || !isSmallWholeCents(fast.state.payment))
      ++coverage.outsideWholeCents;
    run(fast, stepMonth);
    run(general, schedule_detail::generalStepMonth);
    EXPECT_TRUE(sameFigures(fast, general))
        << loan.amount << " " << loan.rate << " " << loan.months;
    if (::testing::Test::HasFailure()) return fast.error;
    run(fast, storeShownValues);
    run(general, schedule_detail::generalStoreShownValues);
    EXPECT_TRUE(sameFigures(fast, general))
        << loan.amount << " " << loan.rate << " " << loan.months;
    if (::testing::Test::HasFailure() || fast.error) return fast.error;
    bool paid = false;
    run(fast, [&](CalculatorState& st, ArithmeticFaults& faults) {
      paid = endScheduleIfPaid(st, faults);
    });
    run(general,
        [](CalculatorState& st, ArithmeticFaults& faults) { endScheduleIfPaid(st, faults); });
    more = !fast.error && nextMonth(fast.state);
    if (!general.error) nextMonth(general.state);
    (void)paid;
  }
  return fast.error;
}

TEST(WholeCentsShortcut, RandomLoansStepAsTheGeneralRuleDoes) {
  std::mt19937_64 random(20261223);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> unit(0, 1);
  Coverage coverage;
  for (int i = 0; i < 3000; ++i) {
    TypedLoan loan{};
    loan.amount = std::floor(1 + unit(random) * (i % 2 == 0 ? 99999998 : 200000));
    // Rates with two decimals, with many, tiny, and high enough to grow.
    switch (kind(random)) {
      case 0: loan.rate = unit(random) * 1e-6; break;
      case 1: loan.rate = 100 + unit(random) * 900; break;
      case 2: loan.rate = unit(random) * 30; break;
      default: loan.rate = std::round(unit(random) * 3000) / 100; break;
    }
    if (loan.rate == 0) loan.rate = 1;
    loan.months = 1 + std::floor(unit(random) * (i % 10 == 0 ? 2000 : 480));
    switch (kind(random)) {
      case 0: loan.payment = std::round(unit(random) * loan.amount * 10) / 100; break;
      case 1: loan.payment = unit(random) * loan.amount / 10; break;  // fractions of a cent
      case 2: loan.payment = 0; break;
      case 3: loan.payment = -std::round(unit(random) * 10000) / 100; break;
      case 4: loan.payment = loan.amount * 2; break;  // paid off in month 1
      default: break;                                 // the computed payment
    }
    expectSameSchedule(loan, coverage);
    if (HasFailure()) return;
  }
  // Both domains were reached, each many times.
  EXPECT_GT(coverage.months - coverage.outsideWholeCents, 300000);
  EXPECT_GT(coverage.outsideWholeCents, 30000);
}

TEST(WholeCentsShortcut, GrowingBalancesLeaveTheShortcutAndOverflowAsTheRuleDoes) {
  // No payment at a high rate: the balance grows past 2^51 cents, where the
  // shortcut stops, and on until the 64-bit range is exceeded.
  Coverage coverage;
  // Doubling every month from 10^10 cents: past 2^51 in month 18, beyond the
  // 64-bit range before month 1000.
  const auto overflow = expectSameSchedule({99999999, 1200, 1000, 0.0}, coverage);
  ASSERT_TRUE(overflow.has_value());
  EXPECT_EQ(overflow->number, ErrorNumber::Overflow);
  EXPECT_GT(coverage.outsideWholeCents, 900);
  expectSameSchedule({12345, 250, 2000, -5.0}, coverage);
  expectSameSchedule({1000, 12, 12, 100.0}, coverage);
  expectSameSchedule({1000, 12, 12, 500.0}, coverage);
  expectSameSchedule({1000, 12, 3, 0.0}, coverage);
  expectSameSchedule({10000, 10, 12, std::nullopt}, coverage);
}

// The shown values: every whole number of cents below 2^51 divided by 100
// the general way and the shortcut's way.
TEST(WholeCentsShortcut, ShownValuesOfRandomWholeCents) {
  std::mt19937_64 random(31);
  for (int i = 0; i < 1000000; ++i) {
    const double cents = static_cast<double>(random() >> (13 + random() % 51));
    Step fast;
    fast.state.balanceCents = cents;
    fast.state.monthInterestCents = std::floor(cents / 7);
    fast.state.interestToDateCents = i % 2 == 0 ? cents : std::floor(cents / 3);
    Step general = fast;
    run(fast, storeShownValues);
    run(general, schedule_detail::generalStoreShownValues);
    ASSERT_TRUE(sameFigures(fast, general)) << cents;
  }
}

// A loan entered and its schedule started, as the screens do it; none when
// the entry stops.
std::optional<Step> startedSchedule(const TypedLoan& loan) {
  Step step;
  enterLoan(step, loan);
  bool anyMonth = false;
  run(step,
      [&](CalculatorState& st, ArithmeticFaults& faults) { anyMonth = startSchedule(st, faults); });
  if (step.error || !anyMonth) return std::nullopt;
  return step;
}

MonthInCents rowOf(const CalculatorState& st) {
  return {st.month, st.balanceCents, st.monthInterestCents, st.interestToDateCents};
}

// One month as the schedule runs it, and its row as printed (before the
// paid test moves the month on to the last); false after the last.
bool nextScheduleMonth(Step& step, bool first, MonthInCents& row) {
  bool more = first;
  run(step, [&](CalculatorState& st, ArithmeticFaults& faults) {
    if (!first) more = nextMonth(st);
    if (!more) return;
    stepMonth(st, faults);
    storeShownValues(st, faults);
    row = rowOf(st);
    endScheduleIfPaid(st, faults);
  });
  return more && !step.error;
}

bool sameRow(const MonthInCents& a, const MonthInCents& b) {
  return a.month == b.month && sameBits(a.balanceCents, b.balanceCents) &&
         sameBits(a.monthInterestCents, b.monthInterestCents) &&
         sameBits(a.interestToDateCents, b.interestToDateCents);
}

// The months run ahead, many at once, give the rows and the state of the
// months run one by one, bit for bit: with room for a few rows at a time or
// for none (the totals alone), and falling back to one month by the rules
// where the run stops short.
TEST(MonthsRunAhead, GiveTheRowsAndTheStateOfTheMonthsOneByOne) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> unit(0, 1);
  long monthsAhead = 0;
  long runsLeftTheShortcut = 0;
  long runsPartlyWhole = 0;
  for (int i = 0; i < 3000; ++i) {
    TypedLoan loan{};
    loan.amount = std::floor(1 + unit(random) * (i % 2 == 0 ? 99999998 : 200000));
    loan.rate = i % 7 == 0 ? 100 + unit(random) * 900 : std::round(unit(random) * 3000) / 100;
    if (loan.rate == 0) loan.rate = 1;
    loan.months = 1 + std::floor(unit(random) * (i % 10 == 0 ? 2000 : 480));
    if (i % 5 == 1) loan.payment = unit(random) * loan.amount / 10;  // fractions of a cent
    if (i % 5 == 2) loan.payment = 0;
    if (i % 50 == 3) {
      // Growing from whole cents past 2^51, past 2^500 and on to an overflow.
      loan.rate = 600 + unit(random) * 600;
      loan.months = 1000;
      loan.payment = i % 100 == 3 ? 0 : -0.015;
    }
    const std::optional<Step> started = startedSchedule(loan);
    if (!started) continue;

    Step byMonth = *started;
    std::vector<MonthInCents> expected;
    MonthInCents row{};
    for (bool first = true; nextScheduleMonth(byMonth, first, row); first = false)
      expected.push_back(row);

    const std::size_t room = i % 3 == 0 ? 0 : 1 + random() % 64;
    Step ahead = *started;
    std::vector<MonthInCents> rows;
    std::vector<MonthInCents> buffer(room);
    for (bool first = true, more = nextScheduleMonth(ahead, first, row); more;) {
      rows.push_back(row);
      MonthsRun result{};
      run(ahead, [&](CalculatorState& st, ArithmeticFaults& faults) {
        result = runMonthsAhead(st, faults, buffer);
      });
      monthsAhead += static_cast<long>(result.months);
      // The months said to be run in whole cents hold whole numbers below
      // 2^53, which their rows are written from without a rounding check.
      ASSERT_LE(result.wholeMonths, result.months);
      if (result.wholeMonths < result.months) ++runsPartlyWhole;
      for (std::size_t m = 0; m < std::min(result.wholeMonths, room); ++m)
        for (const double value :
             {buffer[m].balanceCents, buffer[m].monthInterestCents, buffer[m].interestToDateCents})
          ASSERT_TRUE(value == std::floor(value) && std::fabs(value) < 0x1p53)
              << loan.amount << " " << loan.rate << " " << m << ": " << value;
      if (room > 0) {
        rows.insert(rows.end(), buffer.begin(),
                    buffer.begin() + static_cast<std::ptrdiff_t>(result.months));
      } else if (result.months > 0) {
        rows.push_back(rowOf(ahead.state));  // only the last month's values can be seen
      }
      if (result.outcome == MonthsRun::Done) break;
      if (result.outcome == MonthsRun::LeftTheShortcut) ++runsLeftTheShortcut;
      first = false;
      more = nextScheduleMonth(ahead, first, row);
    }
    if (room == 0) {
      // The totals alone: the last month's values are the ones seen last.
      ASSERT_FALSE(rows.empty());
      MonthInCents last = rows.back();
      last.month = expected.back().month;  // a paid loan's counter has moved on
      ASSERT_TRUE(sameRow(last, expected.back())) << loan.amount << " " << loan.rate;
    } else {
      ASSERT_EQ(rows.size(), expected.size()) << loan.amount << " " << loan.rate;
      for (std::size_t m = 0; m < rows.size(); ++m)
        ASSERT_TRUE(sameRow(rows[m], expected[m]))
            << loan.amount << " " << loan.rate << " " << m << ": month " << rows[m].month << " "
            << rows[m].balanceCents << " against month " << expected[m].month << " "
            << expected[m].balanceCents;
    }
    ASSERT_TRUE(sameFigures(ahead, byMonth)) << loan.amount << " " << loan.rate;
  }
  EXPECT_GT(monthsAhead, 300000);
  EXPECT_GT(runsLeftTheShortcut, 10);
  EXPECT_GT(runsPartlyWhole, 10);
}

}  // namespace
}  // namespace qv::testing
