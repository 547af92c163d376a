// A row as the engine's values (the numbers form of the npm package): each
// value, printed as the schedule prints it, is the row's text, on every row
// of loans in whole cents, in fractions of a cent, far past the mask's
// digits, replaced by an override, and up to a stop in the table.
#include <gtest/gtest.h>

#include "calculator/LoanRules.h"
#include "cli/LoanFigures.h"

namespace qv::testing {
namespace {

struct Loan {
  double amount;
  double rate;
  double months;
  std::optional<double> payment;
};

TEST(LoanFiguresRowValues, PrintAsTheRowsTexts) {
  const Loan loans[] = {
      {1000, 12, 3, {}},           {40000, 10.5, 480, {}},
      {898000, 3.0017, 360, {}},   {1000, 12, 3, 400},
      {99999999, 1000, 1150, 1},   {99999999, 1e6, 105, 1},
      {99999999, 0.01, 32767, {}}, {5, 0.01, 7, {}},
      {12345.67, 7.77, 240, {}},   {999999.99, 10.5, 360, {}},
      {1e6, 24.99, 12, 90000.125},
  };
  for (const Loan& given : loans) {
    TypedLoan typed;
    typed.amount = given.amount;
    typed.rate = given.rate;
    typed.months = given.months;
    if (given.payment) typed.payment = *given.payment;
    LoanFigures texts;
    LoanFigures values;
    ASSERT_EQ(texts.enter(typed), LoanOutcome::Figures);
    ASSERT_EQ(values.enter(typed), LoanOutcome::Figures);
    ScheduleRowView view;
    ScheduleRowValues row;
    int rows = 0;
    while (texts.nextRow(view)) {
      ASSERT_TRUE(values.nextRow(row)) << given.amount << " month " << rows + 1;
      CalculatorState shown;
      shown.month = row.month;
      shown.balanceShown = row.balance;
      shown.monthInterestShown = row.interest;
      shown.interestToDateShown = row.interestToDate;
      MaskState mask;
      const MonthRowTexts printed = monthRowTexts(shown, mask);
      const std::string what = std::to_string(given.amount) + " month " + std::to_string(row.month);
      EXPECT_EQ(printed.month.view(), view.month->view()) << what;
      EXPECT_EQ(printed.money[0].view(), view.balance->view()) << what;
      EXPECT_EQ(printed.money[1].view(), view.interest->view()) << what;
      EXPECT_EQ(printed.money[2].view(), view.interestToDate->view()) << what;
      ++rows;
    }
    EXPECT_FALSE(values.nextRow(row));
    EXPECT_EQ(values.outcome(), texts.outcome());
    EXPECT_GT(rows, 2);
  }
}

}  // namespace
}  // namespace qv::testing
