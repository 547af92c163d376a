// The amortization schedule and the totals report on the headless terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/calculator/CalculatorFixture.h"

namespace qv::testing {
namespace {

// A table row as the mask lays it out: the month, then three 12-character
// money fields from column 6.
std::string tableRow(int month, double balance, double interest, double toDate) {
  char text[96];
  // The month takes 5 columns with its leading blank, and each money field 11 plus a blank. The
  // blank after the last field is left out because row() strips trailing blanks from the screen's
  // text.
  std::snprintf(text, sizeof text, " %-4d%11.2f %11.2f %11.2f", month, balance, interest, toDate);
  return text;
}

const char* const HeadingRow1 = "       REMAINING      -----INTEREST-----";
const char* const HeadingRow2 = "MONTH    BALANCE       MONTH     TO-DATE";

// The expected texts keep the leading blank of a number that isn't negative, as in " 879.13"
// against "-81.44".
struct Totals {
  const char *last, *total, *monthly, *interest;
};

// The report takes eight rows, starting where the table's first row would be: row 5 under a
// heading with a payment line, row 4 without one.
void expectTotalsFrom(const CalculatorRun& run, int firstRow, const Totals& t) {
  EXPECT_EQ(run.row(firstRow), "");
  EXPECT_EQ(run.row(firstRow + 1), std::string("LAST PAYMENT EQUALS  ") + t.last);
  EXPECT_EQ(run.row(firstRow + 2), std::string("TOTAL PAYMENTS ARE  ") + t.total);
  EXPECT_EQ(run.row(firstRow + 3), std::string("THE MONTHLY PAYMENT WAS  ") + t.monthly);
  EXPECT_EQ(run.row(firstRow + 4), std::string("THE TOTAL INTEREST WAS  ") + t.interest);
  EXPECT_EQ(run.row(firstRow + 5), "");
  EXPECT_EQ(run.row(firstRow + 6), "");
  EXPECT_EQ(run.row(firstRow + 7), "PRESS ANY KEY TO CONTINUE");
}

TEST(Schedule, TwelveMonthsOnOnePageThenTheTotals) {
  CalculatorRun run;
  run.script().type(loan("10000", "10", "12") + "1\r");
  // No key follows the menu choice, so the run stops at the page break with the table still on the
  // screen. Twelve months fill rows 5 to 16.
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(1), " $    10000 FOR 12 MONTHS AT 10 PERCENT");
  EXPECT_EQ(run.row(2), "        MONTHLY PAYMENT IS $  879.16");
  EXPECT_EQ(run.row(3), HeadingRow1);
  EXPECT_EQ(run.row(4), HeadingRow2);
  EXPECT_EQ(run.row(5), tableRow(1, 9204.17, 83.33, 83.33));
  EXPECT_EQ(run.row(16), tableRow(12, 0, 7.27, 549.89));
  EXPECT_EQ(run.row(17), "");
  // Checks the first money field alone, blanks included: columns 6 to 17.
  EXPECT_EQ(run.row(5).substr(5, 12), "    9204.17 ");

  CalculatorRun paged;
  paged.script().type(loan("10000", "10", "12") + "1\r" + "k");
  ASSERT_EQ(paged.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(paged.row(3), HeadingRow1);
  expectTotalsFrom(paged, 5, {" 879.13", " 10549.89", " 879.16", " 549.89"});
  // The key prompt is on row 5 + 7 = 12, and the cursor waits at the start of the row below it.
  EXPECT_EQ(paged.screen().cursorRow, 13);
  EXPECT_EQ(paged.screen().cursorColumn, 1);
}

TEST(Schedule, TotalsKeyReturnsToTheMenuAndASecondRunGivesTheSameTable) {
  CalculatorRun run;
  // F1 must answer the page break as a single key: q then answers the totals, and 1 with Enter is
  // left for the menu.
  run.script().type(loan("10000", "10", "12") + "1\r").press(pcKey(PcKey::F1)).type("q1\r");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(1), " $    10000 FOR 12 MONTHS AT 10 PERCENT");
  // The last payment was 879.13, so 879.16 here shows that the regular payment was put back before
  // the second schedule.
  EXPECT_EQ(run.row(2), "        MONTHLY PAYMENT IS $  879.16");
  EXPECT_EQ(run.row(5), tableRow(1, 9204.17, 83.33, 83.33));
  EXPECT_EQ(run.row(16), tableRow(12, 0, 7.27, 549.89));

  CalculatorRun twice;
  // The letters a and c pass the page breaks, b and d the totals. The second report is thus
  // checked after its key was taken and must still stand on rows 5 to 12.
  twice.script().type(loan("10000", "10", "12") + "1\rab1\rcd");
  ASSERT_EQ(twice.run(), Outcome::WaitingForKeys);
  expectTotalsFrom(twice, 5, {" 879.13", " 10549.89", " 879.16", " 549.89"});
}

TEST(Schedule, OverriddenPayments) {
  struct Case {
    const char* months;
    const char* payment;
    std::vector<std::string> rows;  // the table from its first row
    int totalsRow;
    Totals totals;
  };
  // All three loans are 1000 at 1 percent a month. Paying 100 leaves 58.40 after month 10, and
  // 0.58 interest makes the last payment 58.98. Paying nothing lets the balance grow to 1020.10,
  // and month 3 collects it with 10.20 interest, 1030.30 in all, printed without the final zero.
  // The zero payment also drops the heading's payment line, so that table starts on row 4.
  const Case cases[] = {
      {"12",
       "100",
       {tableRow(10, 58.40, 0, 0), tableRow(11, 0, 0.58, 58.98)},
       5,
       {" 58.98", " 1058.98", " 100", " 58.98"}},
      {"12",
       "500",
       {tableRow(1, 510, 10, 10), tableRow(2, 15.10, 5.10, 15.10), tableRow(3, 0, 0.15, 15.25)},
       5,
       {" 15.25", " 1015.25", " 500", " 15.25"}},
      {"3",
       "0",
       {tableRow(1, 1010, 10, 10), tableRow(2, 1020.10, 10.10, 20.10),
        tableRow(3, 0, 10.20, 30.30)},
       4,
       {" 1030.3", " 1030.3", " 0", " 30.3"}},
  };
  for (const Case& c : cases) {
    CalculatorRun table;
    table.script().type(loan("1000", "12", c.months) + "2\r" + c.payment + "\r1\r");
    ASSERT_EQ(table.run(), Outcome::WaitingForKeys) << c.payment;
    const int first = c.totalsRow;  // the table starts where the totals will
    if (std::string(c.payment) == "100") {
      // Month 10 is compared only up to its balance, 5 + 12 characters, since the two zeros given
      // for its interest are placeholders.
      EXPECT_EQ(table.row(first + 9).substr(0, 17), c.rows[0].substr(0, 17));
      EXPECT_EQ(table.row(first + 10), c.rows[1]);
      EXPECT_EQ(table.row(first + 11), "") << "the table ends one month early";
    } else {
      for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(table.row(first + static_cast<int>(i)), c.rows[i]) << c.payment << " row " << i;
      EXPECT_EQ(table.row(first + static_cast<int>(c.rows.size())), "");
    }

    CalculatorRun totals;
    totals.script().type(loan("1000", "12", c.months) + "2\r" + c.payment + "\r1\rk");
    ASSERT_EQ(totals.run(), Outcome::WaitingForKeys) << c.payment;
    expectTotalsFrom(totals, c.totalsRow, c.totals);
  }
}

TEST(Schedule, PageBreakAfterEighteenRowsAndAfterThePaidRow) {
  CalculatorRun firstPage;
  // 36 months fill exactly two pages of 18 rows, rows 5 to 22, so the full page and the paid loan
  // fall on the same row.
  firstPage.script().type(loan("1000", "12", "36") + "1\r");
  ASSERT_EQ(firstPage.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(firstPage.row(5).substr(0, 4), " 1  ");
  EXPECT_EQ(firstPage.row(22).substr(0, 4), " 18 ");
  EXPECT_EQ(firstPage.row(23), "");

  CalculatorRun secondPage;
  secondPage.script().type(loan("1000", "12", "36") + "1\r").press(pcKey(PcKey::Down));
  ASSERT_EQ(secondPage.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(secondPage.row(5).substr(0, 4), " 19 ");
  EXPECT_EQ(secondPage.row(22).substr(0, 17), " 36         0.00 ");
  EXPECT_EQ(secondPage.row(23), "");

  // The wait after row 36 is the paid loan's: one more key gives the totals.
  CalculatorRun totals;
  totals.script().type(loan("1000", "12", "36") + "1\rab");
  ASSERT_EQ(totals.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(totals.row(12), "PRESS ANY KEY TO CONTINUE");
}

TEST(Schedule, ReportedFigures) {
  struct Case {
    const char *amount, *rate, *months;
    Totals totals;
  };
  // The long decimals are what the double arithmetic leaves, so a change in the order of the
  // operations can alter them even when the cents agree. The sums still hold: 11 payments of 8.70
  // and one of 8.68 make 104.38.
  const Case cases[] = {
      {"10000", "9.5", "12", {" 876.8", " 10522.04", " 876.84", " 522.04"}},
      {"100", "8", "12", {" 8.680000000000001", " 104.38", " 8.699999999999999", " 4.38"}},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    run.script().type(loan(c.amount, c.rate, c.months) + "1\rk");
    ASSERT_EQ(run.run(), Outcome::WaitingForKeys) << c.amount;
    expectTotalsFrom(run, 5, c.totals);
  }
}

TEST(Schedule, NegativeMonthsGiveNoRowsAndTheReportUnderTheHeading) {
  CalculatorRun run;
  // No key is scripted after the menu choice, yet the report is expected: a table without rows has
  // no page break to wait at.
  run.script().type(loan("1000", "5", "-12") + "1\r");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(2), "        MONTHLY PAYMENT IS $ -81.44");
  expectTotalsFrom(run, 5, {"-81.44", " 0", "-81.44", " 0"});
}

TEST(Schedule, MonthInterestIsRoundedHalfUp) {
  struct Case {
    double principal;
    const char* interestField;
  };
  for (const Case& c : {Case{1.5, "       0.02 "}, Case{1.49, "       0.01 "}}) {
    HeadlessTerminal terminal;
    Console console(terminal);
    NumberRuntime numbers;
    CalculatorState state;
    // The state is filled directly because the entry screen would cut 1.5 down to 1. One percent
    // of 1.5 is 0.015, shown as 0.02; of 1.49 it is 0.0149, shown as 0.01. The payment of 5
    // exceeds the debt, so the single month settles the balance to 0.
    state.terms = LoanTerms{c.principal, 12, 1, 0.01};
    state.payment = 5;
    Session session{console, numbers, state};
    // This test runs without CalculatorRun, so the exception that normally becomes WaitingForKeys
    // arrives here unhandled.
    EXPECT_THROW(runSchedule(session), ScriptExhausted);  // at the page break
    // No payment line in the heading: the table starts on row 4.
    EXPECT_EQ(rowText(console.screen, 4).substr(17, 12), c.interestField) << c.principal;
    EXPECT_EQ(state.balanceCents, 0);
  }
}

TEST(Schedule, MonthsFromOneThousandOnTakeTwoRows) {
  CalculatorRun run;
  // 55 pages of 18 rows lead to the page with months 991 to 1008.
  run.script().type(loan("100000", "6", "1010") + "1\r" + std::string(55, 'n'));
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  // The row is searched for because the page scrolls: 991 to 999 take one row each and 1000 to
  // 1008 two, 27 rows in all. A month of four digits with its blanks is 6 characters wide and no
  // longer fits before column 6, so the money goes to the next row.
  int rowOf1000 = 0;
  for (int r = 1; r <= 24; ++r)
    if (run.row(r) == " 1000") rowOf1000 = r;
  // Row 0 isn't on the screen, so the test must stop here if the month wasn't found.
  ASSERT_NE(rowOf1000, 0);
  EXPECT_EQ(run.row(rowOf1000 + 1).substr(0, 5), "     ");
  EXPECT_NE(run.row(rowOf1000 + 1).substr(5, 12).find('.'), std::string::npos);
  // The page scrolled: its last table row is the money row of month 1008.
  EXPECT_EQ(run.row(rowOf1000 + 16), " 1008");
  EXPECT_EQ(run.row(23).substr(0, 5), "     ");
  EXPECT_EQ(run.row(24), "");
}

TEST(Schedule, LongestLoanEndsAfterMonth32767) {
  CalculatorRun run;
  // With no payment and no interest in whole cents the balance stays until
  // the last month pays it: 1820 full pages and the paid loan's page break.
  run.script().type(loan("1", "0.01", "32767") + "2\r0\r1\r" + std::string(1821, 'n'));
  // 1820 pages of 18 rows reach month 32760; the last 7 months end at the paid loan's page break,
  // which takes the 1821st key.
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  // The rate of 0.01 is printed in exponent form, with three exponent digits.
  EXPECT_EQ(run.row(1), " $    1 FOR 32767 MONTHS AT 1E-002 PERCENT");
  expectTotalsFrom(run, 4, {" 1", " 1", " 0", " 0"});
}

}  // namespace
}  // namespace qv::testing
