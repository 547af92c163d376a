// The loan entry, the payment, the menu, the override and the restart
// prompt, typed on the headless terminal.
#include <gtest/gtest.h>

#include "tests/calculator/CalculatorFixture.h"

namespace qv::testing {
namespace {

// In a PC text attribute the high nibble is the background and the low nibble the foreground: 0x1F
// is bright white (15) on blue (1), and 0x07 below is light grey on black.
constexpr std::uint8_t WhiteOnBlue = 0x1F;
constexpr std::uint8_t GreyOnBlack = 0x07;

// The menu as eleven screen rows, compared character for character, so a change of wording or
// spelling in the program must be made here too. Entry 0 is the empty row that comes before the
// heading only when the menu follows the payment line; after an invalid choice the tests start at
// entry 1.
const std::string Menu[] = {
    "",
    "ENTER YOUR NEXT ACTION PLEASE ::::::::",
    "",
    "",
    "1. SHOW A MONTHLY ANALYSIS OF PRINCIPAL AND INTEREST",
    "2. OVER RIDE THE CACLULATED MONTHLY PAYMENT",
    "3. START OVER",
    "4. RETURN TO DOS PROMPT",
    "",
    "CHOICES ARE 1,2,3, OR 4.",
    "?",
};

// The single space only passes the title, so the run stops at the amount prompt with the entry
// screen freshly drawn. The frame uses the code page 437 double-line characters, and its text row
// must fill the same 31 columns as the bars: 7 blanks, 18 characters of name, 6 blanks.
TEST(LoanEntry, HeadingPromptsAndColours) {
  CalculatorRun run;
  run.script().type(" ");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(1), "");
  EXPECT_EQ(run.row(2), std::string(23, ' ') + "\xC9" + std::string(31, '\xCD') + "\xBB");
  EXPECT_EQ(run.row(3), std::string(23, ' ') + "\xBA       Loan Quorvandelite      \xBA");
  EXPECT_EQ(run.row(4), std::string(23, ' ') + "\xC8" + std::string(31, '\xCD') + "\xBC");
  EXPECT_EQ(run.row(5), "");
  EXPECT_EQ(run.row(6), std::string(80, '_'));
  EXPECT_EQ(run.row(7), "");
  EXPECT_EQ(run.row(8), "");
  EXPECT_EQ(run.row(9), "AMOUNT OF THE LOAN   $ ?");
  // The prompt is 24 characters long and is followed by a blank that row() strips, so the cursor
  // column is what proves the blank: 24 + 1 puts the cursor on 26.
  EXPECT_EQ(run.screen().cursorColumn, 26);
  // Column 80 holds no text on these rows, so its attribute shows that the clear coloured the full
  // width, down to row 25.
  for (int r : {1, 9, 25}) EXPECT_EQ(run.attribute(r, 80), WhiteOnBlue) << r;
  EXPECT_EQ(run.screen().currentColors.border, 2);
}

TEST(LoanEntry, PaymentLineAndSummary) {
  struct Case {
    const char *amount, *rate, *months, *summary, *payment;
  };
  // The inputs are normalised before they are shown: the amount loses its fraction (99999999.9
  // gives 99999999), the rate its sign, and months round half to even (12.5 gives 12, 13.5 gives
  // 14). Numbers carry a leading blank in place of a plus sign, which is why -12 closes up to FOR.
  // One month on 1 at 1 percent comes to 1.00083, and the payment expected for it is 1.01. The
  // long decimals are the double's own digits and must match exactly.
  const Case cases[] = {
      {"10000", "10", "12", " $    10000 FOR 12 MONTHS AT 10 PERCENT", " 879.16"},
      {"100000", "6", "360", " $    100000 FOR 360 MONTHS AT 6 PERCENT", " 599.5599999999999"},
      {"10000", "11", "120", " $    10000 FOR 120 MONTHS AT 11 PERCENT", " 137.75"},
      {"1", "1", "1", " $    1 FOR 1 MONTHS AT 1 PERCENT", " 1.01"},
      {"1000", "5", "-12", " $    1000 FOR-12 MONTHS AT 5 PERCENT", "-81.44"},
      {"10000", "-8", "12", " $    10000 FOR 12 MONTHS AT 8 PERCENT", " 869.89"},
      {"10000", "10", "12.5", " $    10000 FOR 12 MONTHS AT 10 PERCENT", " 879.16"},
      {"10000", "10", "13.5", " $    10000 FOR 14 MONTHS AT 10 PERCENT", " 759.74"},
      {"99999999.9", "10", "12", " $    99999999 FOR 12 MONTHS AT 10 PERCENT",
       " 8791588.640000001"},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    run.script().type(loan(c.amount, c.rate, c.months));
    ASSERT_EQ(run.run(), Outcome::WaitingForKeys) << c.amount;
    EXPECT_EQ(run.row(1), c.summary);
    EXPECT_EQ(run.row(2), std::string("THE MONTHLY PAYMENT IS  $ ") + c.payment);
    // The first menu starts with its empty row on row 3, so its prompt lands on row 13, and the
    // cursor waits in column 3 behind the question mark and a blank.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(run.row(3 + i), Menu[i]) << "menu row " << 3 + i;
    EXPECT_EQ(run.screen().cursorRow, 13);
    EXPECT_EQ(run.screen().cursorColumn, 3);
  }
}

// 0.4 has a whole part of 0 and is asked again without a message, while 100000000 gets the apology
// first. The negative amount is accepted, which shows as the rate prompt on the next row.
TEST(LoanEntry, AmountLoopRefusesSmallAndLargeAmounts) {
  CalculatorRun run;
  run.script().type(" 0.4\r100000000\r-2500.75\r");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(9), "AMOUNT OF THE LOAN   $ ? 0.4");
  EXPECT_EQ(run.row(10), "AMOUNT OF THE LOAN   $ ? 100000000");
  EXPECT_EQ(run.row(11), "SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE");
  EXPECT_EQ(run.row(12), "AMOUNT OF THE LOAN   $ ? -2500.75");
  EXPECT_EQ(run.row(13), "INTEREST RATE %  ?");
  EXPECT_EQ(run.row(14), "");

  // The same keys again with the remaining answers added, because the amount actually stored
  // becomes visible only in the summary line: 2500, without sign or fraction.
  CalculatorRun typedOn;
  typedOn.script().type(" 0.4\r100000000\r-2500.75\r8\r12\r");
  ASSERT_EQ(typedOn.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(typedOn.row(1), " $    2500 FOR 12 MONTHS AT 8 PERCENT");
}

TEST(LoanEntry, ArithmeticStops) {
  struct Case {
    const char *rate, *months;
    int errorRow;
    const char* message;
  };
  // A stop on row 13 comes while the months are being entered: 40000, and 32767.5 once rounded to
  // 32768, exceed a signed 16-bit integer. A stop on row 3 comes after the summary was printed.
  // Half a month rounds to 0 and ends in the same division by zero as a rate of 0. At 100 percent,
  // 9000 months compound to about 10^312, more than a double can hold.
  const Case cases[] = {
      {"0", "12", 3, "Error 11  at pgm-ctr: 1628"},
      {"10", "0.5", 3, "Error 11  at pgm-ctr: 1628"},
      {"100", "9000", 3, "Error 6  at pgm-ctr: 1595"},
      {"10", "40000", 13, "Error 6  at pgm-ctr: 1535"},
      {"10", "32767.5", 13, "Error 6  at pgm-ctr: 1535"},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    run.script().type(loan("10000", c.rate, c.months));
    ASSERT_EQ(run.run(), Outcome::Ended) << c.months;
    EXPECT_EQ(run.row(c.errorRow), c.message) << c.months;
    EXPECT_EQ(run.row(c.errorRow - 1), "") << c.months;
    // Only the printed characters are checked for grey. The longest message here has 26 characters
    // and a trailing blank, hence the limit of 27.
    for (int col = 1; col <= 27; ++col) {
      if (run.screen().at(c.errorRow, col).character != ' ') {
        EXPECT_EQ(run.attribute(c.errorRow, col), GreyOnBlack) << c.months << " col " << col;
      }
    }
    EXPECT_EQ(run.attribute(c.errorRow, 40), WhiteOnBlue) << "the rest of the row keeps its blue";
    // The rest of the summary differs by case, so only the amount, the first 11 characters, is
    // compared.
    if (c.errorRow == 3) {
      EXPECT_EQ(run.row(1).substr(0, 11), " $    10000");
    }
    // The cursor stays after the message.
    EXPECT_EQ(run.screen().cursorRow, c.errorRow);
    // The message ends in a blank that c.message leaves out, so the cursor is two columns past its
    // length: 26 characters give column 28.
    EXPECT_EQ(run.screen().cursorColumn, static_cast<int>(std::string(c.message).size()) + 2);
  }
}

TEST(Menu, ChoicesDispatchByTheRoundedNumber) {
  enum class Then { Schedule, Override, Ended, MenuAgain };
  struct Case {
    const char* choice;
    Then then;
  };
  // Halves go to the even neighbour: 1.5 and 2.5 both choose 2, 3.5 and 4.5 both choose 4, and 0.5
  // becomes 0, which is no choice. An empty answer also brings the menu back.
  const Case cases[] = {
      {"1.4", Then::Schedule}, {"1.5", Then::Override}, {"2.5", Then::Override},
      {"3.5", Then::Ended},    {"4.5", Then::Ended},    {"0.5", Then::MenuAgain},
      {"-3", Then::MenuAgain}, {"5", Then::MenuAgain},  {"", Then::MenuAgain},
      {"4", Then::Ended},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    run.script().type(loan("10000", "10", "12") + c.choice + Enter);
    const Outcome outcome = run.run();
    switch (c.then) {
      case Then::Schedule:
        EXPECT_EQ(run.row(3), "       REMAINING      -----INTEREST-----") << c.choice;
        break;
      case Then::Override:
        EXPECT_EQ(run.row(14), "INPUT THE MONTHLY PAYMENT PLEASE  $ ?") << c.choice;
        break;
      case Then::Ended:
        EXPECT_EQ(outcome, Outcome::Ended) << c.choice;
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row(r), "") << c.choice;
        break;
      case Then::MenuAgain:
        // From the heading line, without the empty line before it.
        EXPECT_EQ(run.row(13), *c.choice ? std::string("? ") + c.choice : "?") << c.choice;
        for (int i = 1; i < 11; ++i) EXPECT_EQ(run.row(13 + i), Menu[i]) << c.choice;
        break;
    }
    if (c.then != Then::Ended) {
      EXPECT_EQ(outcome, Outcome::WaitingForKeys) << c.choice;
    }
  }
}

// The choice has to fit a signed 16-bit integer before it can be compared with the menu's numbers,
// so 40000 stops the program, whereas 5 merely brings the menu back.
TEST(Menu, ChoiceOutOfRangeStopsAtTheDispatch) {
  CalculatorRun run;
  run.script().type(loan("10000", "10", "12") + "40000\r");
  ASSERT_EQ(run.run(), Outcome::Ended);
  EXPECT_EQ(run.row(13), "? 40000");
  EXPECT_EQ(run.row(14), "");
  EXPECT_EQ(run.row(15), "Error 6  at pgm-ctr: 1854");
}

// The first prompt is on row 13 and each reprint adds ten rows. The 7 moves the prompt to row 23;
// the 8 and the 9 would pass row 24, so the screen scrolls and the prompt stays there. The last
// answer therefore ends ten rows higher, on row 14.
TEST(Menu, PrintedAgainAndAgainScrollsAndLeavesRow25Alone) {
  CalculatorRun run;
  run.script().type(loan("10000", "10", "12") + "7\r8\r9\r");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(24), "?");
  EXPECT_EQ(run.row(23), "CHOICES ARE 1,2,3, OR 4.");
  EXPECT_EQ(run.row(15), "ENTER YOUR NEXT ACTION PLEASE ::::::::");
  EXPECT_EQ(run.row(14), "? 9");
  EXPECT_EQ(run.row(25), "");
  EXPECT_EQ(run.attribute(25, 1), WhiteOnBlue);
  EXPECT_EQ(run.screen().cursorRow, 24);
}

TEST(Override, NewPaymentShowsInTheScheduleHeading) {
  struct Case {
    const char* script;
    const char* headingRow2;
  };
  // The typed payment is shown unrounded, so -12.345 keeps its three decimals. With 0 the payment
  // line is left out and the column heading moves up to row 2.
  const Case cases[] = {
      {"2\r500\r1\r", "        MONTHLY PAYMENT IS $  500"},
      {"2\r500\r7\r1\r", "        MONTHLY PAYMENT IS $  500"},    // invalid choice keeps it
      {"2\r0\r1\r", "       REMAINING      -----INTEREST-----"},  // no payment line
      {"2\r-12.345\r1\r", "        MONTHLY PAYMENT IS $ -12.345"},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    run.script().type(loan("10000", "10", "12") + c.script);
    ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
    EXPECT_EQ(run.row(1), " $    10000 FOR 12 MONTHS AT 10 PERCENT") << c.script;
    EXPECT_EQ(run.row(2), c.headingRow2) << c.script;
  }
}

TEST(RestartPrompt, DrawsTheLineAndWaitsForROrD) {
  CalculatorRun run;
  // None of x, space, Enter and the Up key answers the prompt; the run has to use them up and
  // still be waiting.
  run.script().type(loan("10000", "10", "12") + "3\rx \r").press(pcKey(PcKey::Up));
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(14), "");
  EXPECT_EQ(run.row(15), std::string(80, '_'));
  EXPECT_EQ(run.row(16), "");
  EXPECT_EQ(run.row(17), std::string(26, ' ') + " <R>estart  <D>os");
  EXPECT_EQ(run.row(17).substr(27, 9), "<R>estart");

  for (const char* end : {"d", "D"}) {
    CalculatorRun ending;
    ending.script().type(loan("10000", "10", "12") + "3\r" + end);
    EXPECT_EQ(ending.run(), Outcome::Ended) << end;
    EXPECT_EQ(ending.row(17), "") << "the screen is cleared first";
  }
}

TEST(RestartPrompt, StartOverShowsTheTitleOnBlueAndASecondLoanFromScratch) {
  CalculatorRun run;
  run.script().type(loan("10000", "10", "12") + "3\rr");
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(15).substr(26, 24), "QUORVANDELITE CALCULATOR");
  EXPECT_EQ(run.attribute(1, 1), WhiteOnBlue);      // the first clear
  EXPECT_EQ(run.attribute(5, 18), 0x09);            // drawn pieces on black
  EXPECT_EQ(run.screen().currentColors.border, 0);  // the first colour setting

  CalculatorRun second;
  // loan() begins with the space that passes the title, which is shown again after R. The override
  // of 500 belongs to the first loan: the second must show its own computed payment, 85.61.
  second.script().type(loan("10000", "10", "12") + "2\r500\r3\rR" + loan("1000", "5", "12"));
  ASSERT_EQ(second.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(second.row(1), " $    1000 FOR 12 MONTHS AT 5 PERCENT");
  EXPECT_EQ(second.row(2), "THE MONTHLY PAYMENT IS  $  85.61");
  EXPECT_EQ(second.row(4), "ENTER YOUR NEXT ACTION PLEASE ::::::::");
}

}  // namespace
}  // namespace qv::testing
