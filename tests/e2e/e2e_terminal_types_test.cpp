// The whole session on the terminal types people run it on, read through
// libvterm: every screen shows the same characters as on xterm-256color, no
// padding ("$<2>") or other stray text reaches the screen, not even in front
// of the shell's prompt after the end, and no rep asks for a character
// outside ASCII to be repeated.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/e2e/ScreenFixture.h"
#include "tests/e2e/SessionSteps.h"
#include "tests/terminal/RepeatScan.h"

namespace qv::e2e {
namespace {

constexpr const char* TerminalTypes[] = {"vt100", "vt220",          "linux",        "screen",
                                         "xterm", "xterm-256color", "tmux-256color"};

// The characters of an expected screen: the fixtures are xterm-256color's.
ScreenFixture charactersOf(ScreenFixture fixture) {
  fixture.foreground.clear();
  fixture.background.clear();
  fixture.cursorRow.reset();
  fixture.cursorColumn.reset();
  fixture.cursorShown.reset();
  return fixture;
}

::testing::AssertionResult typeAndSeeCharacters(PtySession& session, const std::string& keys,
                                                const ScreenFixture& fixture) {
  session.send(keys);
  if (session.waitUntil([&] { return fixtureDifference(session, fixture).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << ::testing::PrintToString(keys)
                                       << " the characters are not " << fixture.name << "'s:\n"
                                       << fixtureDifference(session, fixture);
}

// A session through every screen: the title, a loan with an override, two
// schedule pages, the totals, the restart prompt, a start over and X.
TEST(ProgramOnTerminalTypes, EveryTypeShowsTheSameCharactersAsXterm256color) {
  ScreenFixture title;
  title.name = "the title screen";
  title.characters = expectedTitleScreen().picture();
  const std::pair<const char*, const char*> path[] = {
      {" ", "entry_amount.txt"},        {"1000\r12\r36\r", "payment_menu_1000.txt"},
      {"2\r40\r", "override_menu.txt"}, {"1\r", "schedule_page1.txt"},
      {" ", "schedule_page2.txt"},      {" ", "totals.txt"},
      {"k", "totals_menu.txt"},         {"3\r", "restart_after_totals.txt"},
      {"r", "title_after_restart.txt"},
  };
  for (const char* type : TerminalTypes) {
    SCOPED_TRACE(type);
    SessionOptions options = programOptions();
    options.environment[0] = std::string("TERM=") + type;
    PtySession session(options);
    ASSERT_TRUE(typeAndSeeCharacters(session, "", title));
    for (const auto& [keys, fixture] : path)
      ASSERT_TRUE(typeAndSeeCharacters(session, keys, charactersOf(loadFixture(fixture))));
    session.send("x");
    expectCleanEnd(session);
    expectClearedInOwnColors(session);
    EXPECT_EQ(session.output().find("$<"), std::string::npos) << "padding sent as text";
    // The boxes of the title and the entry screen are runs of one character
    // that libvterm would show repeated; tmux (3.3a) with xterm's entry
    // would not, so no rep may follow them.
    EXPECT_EQ(qv::testing::repeatAfterNonAscii(session.output()), "");
  }
}

// The break and an end signal keep the screen: nothing of the program's
// strings may show as text in front of the prompt.
TEST(ProgramOnTerminalTypes, NoPaddingReachesTheScreenAfterTheBreakOrASignal) {
  for (const char* type : TerminalTypes) {
    SCOPED_TRACE(type);
    for (const bool byBreak : {true, false}) {
      SessionOptions options = programOptions();
      options.environment[0] = std::string("TERM=") + type;
      PtySession session(options);
      ASSERT_TRUE(waitForTitleScreen(session));
      if (byBreak) {
        session.send(BreakKey);
        expectCleanEnd(session);
      } else {
        terminate(session);
      }
      EXPECT_EQ(session.output().find("$<"), std::string::npos);
      EXPECT_EQ(session.rowText(22), blankRow()) << "the prompt's row";
      EXPECT_EQ(session.cursorRow(), 22);
      EXPECT_EQ(session.cursorColumn(), 1);
    }
  }
}

}  // namespace
}  // namespace qv::e2e
