// A loan typed into the real program as a person would, read back through
// the terminal emulator: the entry with a correction, the payment and the
// menu, the rate-0 stop, and a 360-month schedule paged to its totals.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ProgramSession.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

class LoanSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.waitUntil([this] { return showsTitle(session); }));
    session.send(" ");
    ASSERT_TRUE(session.waitForText(9, 1, "AMOUNT OF THE LOAN   $ ? "));
  }

  void type(const std::string& keys, int row, const std::string& expected) {
    session.send(keys);
    ASSERT_TRUE(session.waitUntil([&] { return rowStartsWith(session, row, expected); }))
        << "row " << row << " shows |" << session.rowText(row) << "|";
  }

  PtySession session{programOptions()};
};

TEST_F(LoanSessionTest, CorrectedAmountIsReadRightAndTheCursorShowsOnlyWhileTyping) {
  type("19", 9, "AMOUNT OF THE LOAN   $ ? 19");
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_EQ(session.cursorRow(), 9);
  EXPECT_EQ(session.cursorColumn(), 28);
  type(BackspaceKey, 9, "AMOUNT OF THE LOAN   $ ? 1 ");
  EXPECT_EQ(session.cursorColumn(), 27);
  type("0000\r", 10, "INTEREST RATE %  ? ");
  EXPECT_EQ(session.text(9, 1, 30), "AMOUNT OF THE LOAN   $ ? 10000");
  type("10\r12\r", 13, "? ");
  EXPECT_EQ(session.text(1, 1, 39), " $    10000 FOR 12 MONTHS AT 10 PERCENT");
  EXPECT_EQ(session.text(2, 1, 33), "THE MONTHLY PAYMENT IS  $  879.16");
  EXPECT_TRUE(session.cursorVisible());  // the menu's input row
  // The schedule's page break waits with the cursor hidden.
  type("1\r", 16, " 12         0.00");
  ASSERT_TRUE(session.waitUntil([&] { return !session.cursorVisible(); }));
  terminate(session);
}

TEST_F(LoanSessionTest, PaymentMenuInvalidChoiceAndTheEndByFour) {
  type("10000\r10\r12\r", 13, "? ");
  EXPECT_EQ(session.text(4, 1, 40), "ENTER YOUR NEXT ACTION PLEASE ::::::::  ");
  EXPECT_EQ(session.text(7, 1, 52), "1. SHOW A MONTHLY ANALYSIS OF PRINCIPAL AND INTEREST");
  EXPECT_EQ(session.text(12, 1, 24), "CHOICES ARE 1,2,3, OR 4.");
  const CellInfo heading = session.cell(4, 1);
  EXPECT_EQ(heading.foreground, 15);
  EXPECT_EQ(heading.background, 1);
  type("9\r", 14, "ENTER YOUR NEXT ACTION PLEASE ::::::::  ");
  ASSERT_TRUE(session.waitForText(23, 1, "? "));
  session.send("4\r");
  expectCleanEnd(session);
  expectClearedInOwnColors(session);
}

TEST_F(LoanSessionTest, RateZeroLeavesTheErrorLineOnTheScreen) {
  session.send("10000\r0\r12\r");
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
  EXPECT_EQ(session.text(1, 1, 38), " $    10000 FOR 12 MONTHS AT 0 PERCENT");
  EXPECT_EQ(session.text(2, 1, 80), std::string(80, ' '));
  EXPECT_EQ(session.text(3, 1, 27), "Error 11  at pgm-ctr: 1628 ");
  const CellInfo message = session.cell(3, 1);
  EXPECT_EQ(message.foreground, 7);
  EXPECT_EQ(message.background, 0);
  EXPECT_EQ(session.cell(3, 40).background, 1);
  // The prompt goes on the row below the message, never behind it.
  EXPECT_EQ(session.cursorRow(), 4);
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_TRUE(session.cell(4, 1).background == 1 && session.cell(4, 1).character == U' ');
  expectTerminalPutBack(session);
}

TEST_F(LoanSessionTest, ThreeHundredSixtyMonthsPagedToTheTotals) {
  type("100000\r6\r360\r", 13, "? ");
  EXPECT_EQ(session.text(2, 1, 44), "THE MONTHLY PAYMENT IS  $  599.5599999999999");
  session.send("1\r");
  for (int page = 1; page <= 20; ++page) {
    const std::string lastMonth = " " + std::to_string(page * 18) + " ";
    ASSERT_TRUE(session.waitForText(22, 1, lastMonth))
        << "page " << page << ": |" << session.rowText(22) << "|";
    if (page == 20) {
      EXPECT_EQ(session.text(22, 1, 17), " 360        0.00 ");
    }
    session.send(page % 2 ? " " : "\x1b[B");  // a space, or the Down arrow
  }
  ASSERT_TRUE(session.waitForText(12, 1, "PRESS ANY KEY TO CONTINUE "));
  // The payment in cents carries the binary error of 599.56, so the last
  // one is not a whole number of cents.
  EXPECT_EQ(session.text(6, 1, 40), "LAST PAYMENT EQUALS   590.1300000000001 ");
  EXPECT_EQ(session.text(7, 1, 31), "TOTAL PAYMENTS ARE   215832.17 ");
  EXPECT_EQ(session.text(8, 1, 44), "THE MONTHLY PAYMENT WAS   599.5599999999999 ");
  EXPECT_EQ(session.text(9, 1, 35), "THE TOTAL INTEREST WAS   115832.17 ");
  session.send("k");
  ASSERT_TRUE(session.waitForText(14, 1, "ENTER YOUR NEXT ACTION PLEASE"));
  ASSERT_TRUE(session.waitForText(23, 1, "? "));
  session.send("4\r");
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
  expectTerminalPutBack(session);
}

}  // namespace
}  // namespace qv::e2e
