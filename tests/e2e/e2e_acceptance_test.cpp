// Whole sessions typed as a person would, checked screen by screen against
// the expected pictures in tests/e2e/fixtures/: characters, colours and the
// cursor, and at the end the status and the terminal's modes.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ScreenFixture.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

constexpr const char* DownArrow = "\x1b[B";
constexpr const char* UpArrow = "\x1b[A";

// What each end choice leaves: the terminal cleared in its own colours,
// whatever colours the program cleared in, and the cursor in the top left.
void expectClearedEnd(PtySession& session) {
  expectCleanEnd(session);
  expectClearedInOwnColors(session);
}

// An error stop's fixture as the terminal is handed back: the cursor at the
// start of the row below the message.
ScreenFixture handedBack(ScreenFixture fixture) {
  fixture.cursorRow = rowBelowTheText(fixture.characters);
  fixture.cursorColumn = 1;
  fixture.cursorShown = true;
  return fixture;
}

// The long road: a loan typed with a correction, the payment and the menu,
// the override, a schedule of two pages paged to the end, the totals, the
// restart prompt with keys it drops, a start over, a second loan that shows
// nothing of the first, and the end by 4.
TEST(AcceptanceTest, TwoLoansThroughEveryScreenEndingByFour) {
  PtySession session(programOptions());
  ASSERT_TRUE(waitForTitleScreen(session));
  EXPECT_EQ(screenDifference(session, expectedTitleScreen()), "");

  ASSERT_TRUE(typeAndSeeScreen(session, " ", "entry_amount.txt"));
  ASSERT_TRUE(typeAndSee(session, "19", 9, "AMOUNT OF THE LOAN   $ ? 19"));
  ASSERT_TRUE(typeAndSee(session, BackspaceKey, 9, "AMOUNT OF THE LOAN   $ ? 1 "));
  ASSERT_TRUE(typeAndSeeScreen(session, "000\r12\r36\r", "payment_menu_1000.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, "2\r40\r", "override_menu.txt"));

  ASSERT_TRUE(typeAndSeeScreen(session, "1\r", "schedule_page1.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, " ", "schedule_page2.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, DownArrow, "totals.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, "k", "totals_menu.txt"));

  ASSERT_TRUE(typeAndSeeScreen(session, "3\r", "restart_after_totals.txt"));
  // Keys other than R and D change nothing; the R after them is taken.
  session.send(std::string("x \r") + UpArrow);
  ASSERT_TRUE(typeAndSeeScreen(session, "r", "title_after_restart.txt"));

  ASSERT_TRUE(typeAndSeeScreen(session, " ", "entry_amount.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, "10000\r10\r12\r", "payment_menu_10000.txt"));
  session.send("4\r");
  expectClearedEnd(session);
}

// The end choices at the restart prompt and the title; each hands back a
// terminal cleared in its own colours.
TEST(AcceptanceTest, EndByDAtTheRestartPromptAndByXAtTheTitleAfterAStartOver) {
  {
    SCOPED_TRACE("D at the restart prompt");
    PtySession session(programOptions());
    ASSERT_TRUE(waitForTitleScreen(session));
    session.send(" ");
    ASSERT_TRUE(typeAndSeeScreen(session, "1000\r12\r36\r", "payment_menu_1000.txt"));
    ASSERT_TRUE(typeAndSeeScreen(session, "3\r", "restart_prompt.txt"));
    session.send("D");
    expectClearedEnd(session);
  }
  {
    SCOPED_TRACE("x at the title after a start over");
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, RestartPrompt));
    ASSERT_TRUE(typeAndSeeScreen(session, "R", "title_after_restart.txt"));
    session.send("x");
    expectClearedEnd(session);
  }
}

// The error stops leave the screen with the message line in grey on black,
// and the prompt's place below it.
TEST(AcceptanceTest, ErrorStopsLeaveTheirLineOnTheScreen) {
  struct Case {
    const char* keys;
    const char* fixture;
  };
  for (const Case& test : {Case{"10000\r0\r12\r", "error_rate_zero.txt"},
                           Case{"10000\r10\r40000\r", "error_months.txt"},
                           Case{"10000\r10\r12\r40000\r", "error_choice.txt"}}) {
    SCOPED_TRACE(test.fixture);
    PtySession session(programOptions());
    ASSERT_TRUE(waitForTitleScreen(session));
    ASSERT_TRUE(typeAndSeeScreen(session, " ", "entry_amount.txt"));
    session.send(test.keys);
    expectCleanEnd(session);
    EXPECT_EQ(fixtureDifference(session, handedBack(loadFixture(test.fixture))), "");
  }
}

}  // namespace
}  // namespace qv::e2e
