// Loans' rows written side by side into columns (writeRowsTogether) are
// the rows that each loan hands out alone (nextRow), value for value, with
// the same end: on random loans and on the odd ones (overrides, loans paid
// early, computed payments off whole cents, loans that leave the shortcuts,
// error stops in the table, the longest schedules), in groups of every size
// around the lanes' number.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"
#include "cli/BatchLine.h"
#include "cli/LoanFigures.h"
#include "tests/cli/LoanMaker.h"

namespace qv::testing {
namespace {

struct Rows {
  std::vector<std::int64_t> month;
  std::vector<double> balance, interest, interestToDate;
};

TypedLoan typedLoan(double amount, double rate, double months, std::optional<double> payment = {}) {
  TypedLoan typed;
  typed.amount = amount;
  typed.rate = rate;
  typed.months = months;
  if (payment) typed.payment = *payment;
  return typed;
}

std::vector<TypedLoan> oddAndRandomLoans() {
  std::vector<TypedLoan> loans = {
      typedLoan(1000, 12, 3),
      typedLoan(100000, 9.03, 360),  // 100 times the payment is not whole
      typedLoan(898000, 3.0017, 360),
      typedLoan(1000, 12, 3, 600),  // paid in the second month
      typedLoan(250000, 6, 360, 5000),
      typedLoan(40000, 10.5, 480),
      typedLoan(99999999, 0.01, 32767),
      typedLoan(99999999, 1000, 1150, 1),  // grows past the shortcuts
      typedLoan(99999999, 1e6, 105, 1),    // stops in the table
      typedLoan(1e6, 24.99, 12, 90000.125),
      typedLoan(5, 0.01, 7),
      typedLoan(1000, 0, 12),
      typedLoan(1000, 12, 360, 0),
      typedLoan(1000, 12, 360, 1e12),  // paid in the first month
      typedLoan(12345.67, 7.77, 240),
      typedLoan(1000, 12, 0),
  };
  LoanMaker maker(2027);
  for (int i = 0; i < 300; ++i) {
    const LoanTexts texts = maker.next().first;
    // The fields are views: the payment's text must outlive them.
    const std::string payment = texts.payment.value_or("");
    BatchFields fields;
    fields.text = {texts.amount, texts.rate, texts.months, payment};
    fields.count = texts.payment ? 4 : 3;
    TypedLoan typed;
    std::string message;
    if (readLoanFields(fields, typed, message)) loans.push_back(typed);
  }
  return loans;
}

std::string describe(const TypedLoan& loan) {
  return std::to_string(static_cast<double>(loan.amount)) + "," +
         std::to_string(static_cast<double>(loan.rate)) + "," +
         std::to_string(static_cast<double>(loan.months)) +
         (loan.payment ? "," + std::to_string(static_cast<double>(*loan.payment)) : "");
}

void expectSameTotals(LoanFigures& alone, LoanFigures& together, const std::string& what) {
  ASSERT_EQ(alone.outcome(), together.outcome()) << what;
  if (alone.outcome() != LoanOutcome::Figures) {
    EXPECT_EQ(alone.stop().error.number, together.stop().error.number) << what;
    EXPECT_EQ(alone.stop().error.location, together.stop().error.location) << what;
    EXPECT_EQ(alone.stop().month, together.stop().month) << what;
    return;
  }
  const LoanTotals a = alone.totals();
  const LoanTotals b = together.totals();
  EXPECT_EQ(a.lastPayment.view(), b.lastPayment.view()) << what;
  EXPECT_EQ(a.totalPayments.view(), b.totalPayments.view()) << what;
  EXPECT_EQ(a.totalInterest.view(), b.totalInterest.view()) << what;
}

void checkGroups(const std::vector<TypedLoan>& loans, std::size_t groupSize) {
  for (std::size_t first = 0; first < loans.size(); first += groupSize) {
    const std::size_t count = std::min(groupSize, loans.size() - first);
    std::vector<LoanFigures> alone(count);
    std::vector<LoanFigures> together(count);
    std::vector<LoanFigures*> entered;
    std::vector<std::size_t> of;
    std::size_t room = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const LoanOutcome a = alone[k].enter(loans[first + k]);
      ASSERT_EQ(a, together[k].enter(loans[first + k]));
      if (a != LoanOutcome::Figures) continue;
      entered.push_back(&together[k]);
      of.push_back(k);
      room += together[k].mostRows();
    }
    // Filled with a mark, so that a row left unwritten shows.
    Rows rows{std::vector<std::int64_t>(room, -1), std::vector<double>(room, -0.5),
              std::vector<double>(room, -0.5), std::vector<double>(room, -0.5)};
    std::vector<std::size_t> counts(entered.size());
    const std::size_t written = LoanFigures::writeRowsTogether(
        entered,
        {rows.month.data(), rows.balance.data(), rows.interest.data(), rows.interestToDate.data()},
        counts);
    std::size_t at = 0;
    for (std::size_t g = 0; g < entered.size(); ++g) {
      const std::size_t k = of[g];
      const std::string what =
          describe(loans[first + k]) + " in a group of " + std::to_string(groupSize);
      ScheduleRowValues row;
      std::size_t rowsAlone = 0;
      while (alone[k].nextRow(row)) {
        ASSERT_LT(rowsAlone, counts[g]) << what;
        const std::string month = what + ", month " + std::to_string(row.month);
        EXPECT_EQ(rows.month[at], row.month) << month;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows.balance[at]),
                  std::bit_cast<std::uint64_t>(row.balance))
            << month << ": " << rows.balance[at] << " for " << row.balance;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows.interest[at]),
                  std::bit_cast<std::uint64_t>(row.interest))
            << month;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows.interestToDate[at]),
                  std::bit_cast<std::uint64_t>(row.interestToDate))
            << month;
        ++at;
        ++rowsAlone;
      }
      EXPECT_EQ(rowsAlone, counts[g]) << what;
      EXPECT_FALSE(together[k].nextRow(row)) << what;
      expectSameTotals(alone[k], together[k], what);
    }
    EXPECT_EQ(at, written);
  }
}

TEST(LoanFiguresRowsTogether, RowsAreEachLoansOwn) {
  const std::vector<TypedLoan> loans = oddAndRandomLoans();
  for (const std::size_t groupSize : {std::size_t{1}, std::size_t{3}, MonthsAheadTogether,
                                      MonthsAheadTogether + 1, 4 * MonthsAheadTogether})
    checkGroups(loans, groupSize);
}

// The odd loans' ends among the loans above are what the test sets out to
// cover: a stop in the table, a loan paid early, and the longest schedule.
TEST(LoanFiguresRowsTogether, OddLoansEndAsExpected) {
  const TypedLoan stops = typedLoan(99999999, 1e6, 105, 1);
  const TypedLoan paidEarly = typedLoan(1000, 12, 3, 600);
  const TypedLoan longest = typedLoan(99999999, 0.01, 32767);
  std::vector<LoanFigures> loans(3);
  loans[0].enter(stops);
  loans[1].enter(paidEarly);
  loans[2].enter(longest);
  std::vector<LoanFigures*> entered{&loans[0], &loans[1], &loans[2]};
  std::size_t room = 0;
  for (LoanFigures* loan : entered) room += loan->mostRows();
  Rows rows{std::vector<std::int64_t>(room), std::vector<double>(room), std::vector<double>(room),
            std::vector<double>(room)};
  std::vector<std::size_t> counts(3);
  LoanFigures::writeRowsTogether(
      entered,
      {rows.month.data(), rows.balance.data(), rows.interest.data(), rows.interestToDate.data()},
      counts);
  EXPECT_EQ(loans[0].outcome(), LoanOutcome::Stopped);
  EXPECT_GT(counts[0], 1u);
  EXPECT_LT(counts[0], 105u);
  EXPECT_EQ(counts[1], 3u - 1);
  EXPECT_EQ(counts[2], 32767u);
  EXPECT_EQ(rows.month[counts[0] + counts[1] + counts[2] - 1], 32767);
}

}  // namespace
}  // namespace qv::testing
