// Random loans through the screens on the headless terminal and through the
// loan's rules alone: both must show the same text for every figure and stop
// with the same error at the same location.
#include <gtest/gtest.h>

#include <random>

#include "base/ErrorStopText.h"
#include "tests/calculator/CalculatorFixture.h"
#include "tests/calculator/RulesDriver.h"

namespace qv::testing {
namespace {

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Loans whose schedule fits one page (months up to 17), with refused
// amounts, negative and fractional inputs, overrides and error stops.
class LoanGenerator {
 public:
  explicit LoanGenerator(unsigned seed) : random_(seed) {}

  LoanInput next() {
    LoanInput loan;
    loan.amounts.push_back(pick({decimal(1, 99999999, 0), decimal(1, 500000, 2),
                                 "-" + decimal(1, 99999, 1), "0.4", "123456789", "999E306"}));
    loan.rate =
        pick({decimal(0, 30, 2), decimal(0, 30, 0), "-" + decimal(1, 20, 1), "0", "999E306"});
    loan.months = pick({std::to_string(between(1, 17)), std::to_string(between(-3, 17)),
                        decimal(0, 17, 1), "0", "40000"});
    if (between(0, 2) == 0) {
      loan.override =
          pick({decimal(0, 5000, 2), "-" + decimal(0, 500, 3), "0", "5E306", "-1E306", "999E306"});
    }
    return loan;
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Mostly the first choice, now and then one of the others.
  std::string pick(std::initializer_list<std::string> choices) {
    const int index = between(0, 9) < 6 ? 0 : between(0, static_cast<int>(choices.size()) - 1);
    return *(choices.begin() + index);
  }
  std::string decimal(int low, int high, int fractionDigits) {
    std::string text = std::to_string(between(low, high));
    if (fractionDigits > 0) {
      text += '.';
      for (int i = 0; i < fractionDigits; ++i) text += static_cast<char>('0' + between(0, 9));
    }
    return text;
  }

  std::mt19937 random_;
};

// The keys of the loan: the entry's answers, then the override and menu
// choice 1, up to the schedule's one page break.
struct LoanKeys {
  std::string entry;
  std::string schedule;
};

LoanKeys keysOf(const LoanInput& loan) {
  LoanKeys keys{" ", ""};
  for (const std::string& amount : loan.amounts) keys.entry += amount + Enter;
  keys.entry += loan.rate + Enter + loan.months + Enter;
  if (loan.override) keys.schedule += "2\r" + *loan.override + Enter;
  keys.schedule += "1\r";
  return keys;
}

void expectSameError(const CalculatorRun& screens, const RuntimeError& error,
                     const std::string& what) {
  const std::string message = trimmed(errorStopText(error));
  int found = 0;
  for (int r = 1; r <= 24; ++r)
    if (screens.row(r).rfind("Error", 0) == 0) {
      EXPECT_EQ(screens.row(r), message) << what;
      ++found;
    }
  EXPECT_EQ(found, 1) << what;
}

TEST(ScreensAndRules, SameFiguresAndSameErrors) {
  LoanGenerator generator(20261222);
  int errors = 0;
  for (int i = 0; i < 400; ++i) {
    LoanInput loan = generator.next();
    // A refused first amount is followed by one the entry accepts.
    const std::vector<AmountVerdict> verdicts = runRules(loan).verdicts;
    if (!verdicts.empty() && verdicts.front() != AmountVerdict::Accepted)
      loan.amounts.push_back("5000");
    const RulesResult rules = runRules(loan);
    const std::string what = loan.amounts.front() + " " + loan.rate + " " + loan.months + " " +
                             loan.override.value_or("-");
    const LoanKeys keyParts = keysOf(loan);
    const std::string keys = keyParts.entry + keyParts.schedule;

    if (rules.error) {
      ++errors;
      CalculatorRun screens;
      screens.script().type(keys + "k");
      ASSERT_EQ(screens.run(), Outcome::Ended) << what;
      expectSameError(screens, *rules.error, what);
      continue;
    }

    // The payment line under the summary.
    CalculatorRun entry;
    entry.script().type(keyParts.entry);
    ASSERT_EQ(entry.run(), Outcome::WaitingForKeys) << what;
    EXPECT_EQ(entry.row(2), trimmed("THE MONTHLY PAYMENT IS  $ " + rules.paymentText)) << what;

    // The page of rows: the month, then the money fields from column 6.
    CalculatorRun page;
    page.script().type(keys);
    const bool anyRow = !rules.rows.empty();
    ASSERT_EQ(page.run(), Outcome::WaitingForKeys) << what;
    int heading = 0;
    for (int r = 1; r <= 5; ++r)
      if (page.row(r).rfind("MONTH    BALANCE", 0) == 0) heading = r;
    ASSERT_NE(heading, 0) << what;
    for (std::size_t m = 0; m < rules.rows.size(); ++m) {
      const MonthRowTexts& row = rules.rows[m];
      std::string shown(row.month.view());
      shown.resize(5, ' ');
      for (const FigureText& money : row.money) shown += money.view();
      EXPECT_EQ(page.row(heading + 1 + static_cast<int>(m)), trimmed(shown))
          << what << " month " << m + 1;
    }

    // The totals after the page break (at once when there is no row).
    CalculatorRun totals;
    totals.script().type(anyRow ? keys + "k" : keys);
    ASSERT_EQ(totals.run(), Outcome::WaitingForKeys) << what;
    const char* const labels[] = {"LAST PAYMENT EQUALS  ", "TOTAL PAYMENTS ARE  ",
                                  "THE MONTHLY PAYMENT WAS  ", "THE TOTAL INTEREST WAS  "};
    int first = 0;
    for (int r = 1; r <= 24; ++r)
      if (totals.row(r).rfind(labels[0], 0) == 0) first = r;
    ASSERT_NE(first, 0) << what;
    for (int t = 0; t < 4; ++t)
      EXPECT_EQ(totals.row(first + t), trimmed(labels[t] + rules.totals[t])) << what;
  }
  // The generator reaches the error stops as well as the figures.
  EXPECT_GT(errors, 40);
  EXPECT_LT(errors, 300);
}

}  // namespace
}  // namespace qv::testing
