// The loan's rules with no screen: the entry's verdicts, the payment, the
// menu's choice, the schedule and the totals, and the run-time errors with
// their locations.
#include <gtest/gtest.h>

#include "tests/calculator/RulesDriver.h"

namespace qv::testing {
namespace {

constexpr ErrorNumber Overflow = ErrorNumber::Overflow;
constexpr ErrorNumber DivisionByZero = ErrorNumber::DivisionByZero;

TEST(LoanRules, AmountVerdictsAndThePrincipal) {
  struct Case {
    const char* typed;
    AmountVerdict verdict;
    double principal;
  };
  // The limit applies to the whole part regardless of sign: 99999999.9 is accepted as 99999999,
  // 100000000 is refused, and so is -1E20. Empty text counts as 0. After a refusal the principal
  // of these fresh states is 0, not the figure typed.
  const Case cases[] = {
      {"10000", AmountVerdict::Accepted, 10000},
      {"-2500.75", AmountVerdict::Accepted, 2500},
      {"99999999.9", AmountVerdict::Accepted, 99999999},
      {"0.4", AmountVerdict::Zero, 0},
      {"", AmountVerdict::Zero, 0},
      {"100000000", AmountVerdict::TooLarge, 0},
      {"-1E20", AmountVerdict::TooLarge, 0},
  };
  for (const Case& c : cases) {
    CalculatorState state;
    ArithmeticFaults faults;
    EXPECT_EQ(enterAmount(state, faults, typedNumber(c.typed)), c.verdict) << c.typed;
    EXPECT_EQ(state.terms.principal, c.principal) << c.typed;
  }
}

TEST(LoanRules, PaymentOrTheErrorThatStopsIt) {
  struct Case {
    const char *amount, *rate, *months;
    const char* payment;  // the payment line's number, when no error
    std::optional<RuntimeError> error;
  };
  // Unlike the rows read from the screen, these texts keep the blank that follows a number. The
  // location tells which step stopped: 999E306 exceeds the range of a double and gives 1475 as an
  // amount but 1509 as a rate.
  const Case cases[] = {
      {"10000", "10", "12", " 879.16 ", {}},
      {"100000", "6", "360", " 599.5599999999999 ", {}},
      {"1000", "5", "-12", "-81.44 ", {}},
      {"10000", "-8", "12", " 869.89 ", {}},
      {"10000", "10", "13.5", " 759.74 ", {}},
      {"10000", "0", "12", "", RuntimeError{DivisionByZero, 1628}},
      {"10000", "10", "0.5", "", RuntimeError{DivisionByZero, 1628}},
      {"10000", "100", "9000", "", RuntimeError{Overflow, 1595}},
      {"10000", "10", "40000", "", RuntimeError{Overflow, 1535}},
      {"999E306", "10", "12", "", RuntimeError{Overflow, 1475}},
      {"10000", "999E306", "12", "", RuntimeError{Overflow, 1509}},
  };
  for (const Case& c : cases) {
    // runRules goes on through the schedule and the totals, so an empty expected error also means
    // that those raised nothing. When the entry or the payment raises, paymentText has not been
    // assigned yet and stays empty.
    const RulesResult run = runRules({{c.amount}, c.rate, c.months, {}});
    EXPECT_EQ(run.error, c.error) << c.amount << " " << c.rate << " " << c.months;
    EXPECT_EQ(run.paymentText, c.payment) << c.amount << " " << c.rate << " " << c.months;
  }
}

TEST(LoanRules, MenuChoiceNamesAnActionOrRaises) {
  struct Case {
    const char* typed;
    int action;
    std::optional<RuntimeError> error;
  };
  // 0 stands for no action. The two overflows differ in their location: 40000 is a valid double
  // but too large for a 16-bit integer, while 999E306 is already too large for a double.
  const Case cases[] = {
      {"1.4", 1, {}},
      {"2.5", 2, {}},
      {"3.5", 4, {}},
      {"7", 0, {}},
      {"-3", 0, {}},
      {"40000", 0, RuntimeError{Overflow, 1854}},
      {"999E306", 0, RuntimeError{Overflow, 1816}},
  };
  for (const Case& c : cases) {
    CalculatorState state;
    ArithmeticFaults faults;
    std::optional<RuntimeError> error;
    int action = 0;
    try {
      // If the call raises, the assignment doesn't happen and action keeps its 0, which is what
      // the error cases expect.
      action = storeMenuChoice(state, faults, typedNumber(c.typed));
    } catch (const RuntimeErrorRaised& raised) {
      error = raised.error;
    }
    EXPECT_EQ(action, c.action) << c.typed;
    EXPECT_EQ(error, c.error) << c.typed;
  }
}

// Joins a row into one string for comparison. The bar marks where the month ends, so a blank that
// moved between the month and the first money field would show.
std::string rowOf(const MonthRowTexts& row) {
  std::string text(row.month.view());
  text += "|";
  for (const FigureText& money : row.money) text += money.view();
  return text;
}

TEST(LoanRules, ScheduleRowsAndTotals) {
  const RulesResult twelve = runRules({{"10000"}, "10", "12", {}});
  ASSERT_FALSE(twelve.error);
  ASSERT_EQ(twelve.rows.size(), 12u);
  // Month 1 by hand: 10000 at 10 percent a year earns 83.33, and 10000 + 83.33 - 879.16 leaves
  // 9204.17. Over the year, 11 payments of 879.16 and a last one of 879.13 make 10549.89.
  EXPECT_EQ(rowOf(twelve.rows[0]), " 1 |    9204.17       83.33       83.33 ");
  EXPECT_EQ(rowOf(twelve.rows[11]), " 12 |       0.00        7.27      549.89 ");
  EXPECT_EQ(twelve.totals,
            (std::array<std::string, 4>{" 879.13 ", " 10549.89 ", " 879.16 ", " 549.89 "}));
  // The totals' key takes the saved payment back, in dollars.
  RulesResult restored = twelve;
  ArithmeticFaults faults;
  restorePayment(restored.state, faults);
  EXPECT_EQ(restored.state.payment, 879.16);

  // An override of 500 overpays in month 3: the balance is settled to 0.
  const RulesResult overpaid = runRules({{"1000"}, "12", "12", "500"});
  ASSERT_FALSE(overpaid.error);
  // Twelve months were entered, but the balance runs 510.00, 15.10, 0: the third payment is only
  // the 15.10 still owed plus 0.15 interest, and the total is 500 + 500 + 15.25.
  ASSERT_EQ(overpaid.rows.size(), 3u);
  EXPECT_EQ(rowOf(overpaid.rows[1]), " 2 |      15.10        5.10       15.10 ");
  EXPECT_EQ(rowOf(overpaid.rows[2]), " 3 |       0.00        0.15       15.25 ");
  EXPECT_EQ(overpaid.totals,
            (std::array<std::string, 4>{" 15.25 ", " 1015.25 ", " 500 ", " 15.25 "}));

  // Months below 1 give no row; the totals still come.
  const RulesResult none = runRules({{"1000"}, "5", "-12", {}});
  // startSchedule returns false here, so the driver skips the month loop. The last payment then
  // still shows the computed one, and both sums stay 0.
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.totals, (std::array<std::string, 4>{"-81.44 ", " 0 ", "-81.44 ", " 0 "}));
}

TEST(LoanRules, ScheduleErrorsCarryTheirLocations) {
  // 100 times the overridden payment overflows the payment in cents.
  EXPECT_EQ(runRules({{"1000"}, "12", "12", "5E306"}).error, (RuntimeError{Overflow, 2030}));
  // 5E306 fits a double until it is multiplied by 100, but 999E306 doesn't fit at all, so it stops
  // at a different location, when the override is stored.
  EXPECT_EQ(runRules({{"1000"}, "12", "12", "999E306"}).error, (RuntimeError{Overflow, 1880}));
  // A huge negative payment grows the balance beyond the 64-bit range.
  EXPECT_EQ(runRules({{"1000"}, "12", "12", "-1E306"}).error, (RuntimeError{Overflow, 2090}));
}

// 32767 is the largest signed 16-bit integer, so the loop must end without stepping the month to
// 32768. A month's interest on 1 at 0.01 percent is far below half a cent and rounds to 0, so with
// no payment the balance stays at 1 until the last month pays it.
TEST(LoanRules, LongestLoanEndsAfterMonth32767) {
  const RulesResult run = runRules({{"1"}, "0.01", "32767", "0"});
  ASSERT_FALSE(run.error);
  ASSERT_EQ(run.rows.size(), 32767u);
  EXPECT_EQ(run.rows.back().month.view(), " 32767 ");
  EXPECT_EQ(run.state.month, 32767);
  EXPECT_EQ(run.totals, (std::array<std::string, 4>{" 1 ", " 1 ", " 0 ", " 0 "}));
}

}  // namespace
}  // namespace qv::testing
