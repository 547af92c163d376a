// Windows of other sizes: 80x24 runs the program as 80x25 does (row 25
// never shows anything); smaller, only a notice shows and the program takes
// no key until the window is big enough again, when it goes on from where it
// was; larger, the 80x25 area stands in the middle with the border colour
// around it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ScreenFixture.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

constexpr milliseconds QuietSpell{300};

std::string sizeText(int rows, int columns) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

std::string noticeText(int rows, int columns) {
  return "Quorvandelite needs a window of at least 80x24; this one is " + sizeText(rows, columns) +
         ". Resize it to go on; Ctrl+C quits.";
}

std::string trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

// The notice alone: its lines from the top left, each short of the last
// column, read together as the whole text; every other cell blank in the
// terminal's own colours, and the cursor hidden.
bool showsOnlyTheNotice(const PtySession& session) {
  std::string joined;
  for (int row = 1; row <= session.rows(); ++row) {
    const std::string line = trimmed(session.rowText(row));
    if (session.cell(row, session.columns()).character != U' ') return false;
    if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
    for (int column = 1; column <= session.columns(); ++column)
      if (!session.cell(row, column).defaultBackground) return false;
  }
  return joined == noticeText(session.rows(), session.columns()) && !session.cursorVisible();
}

::testing::AssertionResult waitForTheNotice(PtySession& session) {
  if (session.waitUntil([&] { return showsOnlyTheNotice(session); }))
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "no notice alone on the " << sizeText(session.rows(), session.columns())
          << " terminal:\n";
  for (int row = 1; row <= session.rows(); ++row) failure << "|" << session.rowText(row) << "|\n";
  return failure;
}

ScreenFixture titleFixture() {
  const ExpectedScreen title = expectedTitleScreen();
  ScreenFixture fixture;
  fixture.name = "title screen";
  fixture.characters = title.picture();
  fixture.foreground = title.foreground();
  fixture.background = title.background();
  return fixture;
}

TEST(SmallTerminalTest, ShrinkingShowsTheNoticeAndGrowingBackShowsEverythingAgain) {
  for (const Place* place :
       {&TitlePlace, &AmountTyping, &MenuPlace, &PageBreak, &TotalsWait, &RestartPrompt}) {
    SCOPED_TRACE(place->name);
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, *place));
    const ScreenState before = screenState(session);
    session.resize(20, 60);
    ASSERT_TRUE(waitForTheNotice(session));
    session.resize(25, 80);
    if (place == &TitlePlace) {
      // The clock may have moved on meanwhile.
      const ScreenFixture title = titleFixture();
      EXPECT_TRUE(session.waitUntil([&] { return fixtureDifference(session, title).empty(); }))
          << fixtureDifference(session, title);
    } else {
      EXPECT_TRUE(session.waitUntil([&] { return sameScreen(screenState(session), before); }))
          << stateDifference(screenState(session), before);
    }
    terminate(session);
  }
}

// One row short of 24 or one column short of 80 is too small; the notice
// fits a window of 40 columns, broken between words.
TEST(SmallTerminalTest, OneRowOrOneColumnShortIsTooSmall) {
  for (const auto& [rows, columns] : {std::pair{23, 80}, std::pair{24, 79}, std::pair{12, 40}}) {
    SCOPED_TRACE(sizeText(rows, columns));
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, MenuPlace));
    const ScreenState before = screenState(session);
    session.resize(rows, columns);
    ASSERT_TRUE(waitForTheNotice(session));
    session.resize(25, 80);
    EXPECT_TRUE(session.waitUntil([&] { return sameScreen(screenState(session), before); }))
        << stateDifference(screenState(session), before);
  }
}

// While the notice shows the program takes no key: typed keys ring the bell
// and are gone, X at the title does not end it, a loan typed blind reaches
// nothing. Grown back, it goes on from where it was.
TEST(SmallTerminalTest, NoKeyIsTakenWhileTheNoticeShows) {
  {
    SCOPED_TRACE("a loan typed blind at the amount prompt");
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, AmountTyping));
    const ScreenState before = screenState(session);
    session.resize(20, 60);
    ASSERT_TRUE(waitForTheNotice(session));
    const std::size_t quiet = session.output().size();
    session.send(std::string(BackspaceKey) + BackspaceKey + "10000\r0\r12\r");
    EXPECT_TRUE(session.waitUntil([&] {
      return session.output().find('\a', quiet) != std::string::npos;
    })) << "no bell for the dropped keys";
    EXPECT_FALSE(session.waitForExit(QuietSpell).has_value()) << "a key typed blind was taken";
    session.resize(25, 80);
    EXPECT_TRUE(session.waitUntil([&] { return sameScreen(screenState(session), before); }))
        << stateDifference(screenState(session), before);
    ASSERT_TRUE(typeAndSee(session, "3\r", 10, "INTEREST RATE %  ? "));
    EXPECT_EQ(session.text(9, 1, 27), "AMOUNT OF THE LOAN   $ ? 12");
    terminate(session);
  }
  {
    SCOPED_TRACE("x at the title");
    PtySession session(programOptions());
    ASSERT_TRUE(waitForTitleScreen(session));
    session.resize(12, 40);
    ASSERT_TRUE(waitForTheNotice(session));
    session.send("x");
    EXPECT_FALSE(session.waitForExit(QuietSpell).has_value()) << "x was taken";
    session.resize(25, 80);
    ASSERT_TRUE(waitForTitleScreen(session));
    session.send("x");
    expectCleanEnd(session);
  }
}

// Behind the notice the break and the end signals end the program as
// anywhere else, and the notice stays with the prompt below it.
TEST(SmallTerminalTest, BreakAndEndSignalsStillEndItBehindTheNotice) {
  struct Case {
    const char* name;
    std::function<void(PtySession&)> end;
    std::string status;
  };
  const Case cases[] = {
      {"Ctrl+C", [](PtySession& s) { s.send(BreakKey); }, "exit status 0"},
      {"SIGTERM", [](PtySession& s) { s.sendSignal(SIGTERM); }, killedBy(SIGTERM)},
      {"SIGHUP", [](PtySession& s) { s.sendSignal(SIGHUP); }, killedBy(SIGHUP)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, PageBreak));
    session.resize(20, 60);
    ASSERT_TRUE(waitForTheNotice(session));
    c.end(session);
    expectCleanEnd(session, c.status);
    EXPECT_EQ(trimmed(session.rowText(2)), "60x20. Resize it to go on; Ctrl+C quits.");
    EXPECT_EQ(session.cursorRow(), 3);
    EXPECT_EQ(session.cursorColumn(), 1);
  }
}

TEST(SmallTerminalTest, StartedSmallItShowsTheTitleOnceGrown) {
  SessionOptions options = programOptions();
  options.rows = 20;
  options.columns = 60;
  PtySession session(options);
  ASSERT_TRUE(waitForTheNotice(session));
  session.resize(25, 80);
  ASSERT_TRUE(waitForTitleScreen(session));
  EXPECT_EQ(fixtureDifference(session, titleFixture()), "");
  session.send("x");
  expectCleanEnd(session);
}

// A fixture's first 24 rows, for a window of 24; its row 25 must be blank.
::testing::AssertionResult firstTwentyFourRows(ScreenFixture& fixture) {
  if (fixture.characters.size() == 25 && fixture.characters[24] != blankRow())
    return ::testing::AssertionFailure() << fixture.name << " shows something on row 25";
  for (Picture* map : {&fixture.characters, &fixture.foreground, &fixture.background})
    if (map->size() == 25) map->pop_back();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult typeAndSeeRows(PtySession& session, const std::string& keys,
                                          const std::string& fixtureName) {
  ScreenFixture fixture = loadFixture(fixtureName);
  if (::testing::AssertionResult fits = firstTwentyFourRows(fixture); !fits) return fits;
  session.send(keys);
  if (session.waitUntil([&] { return fixtureDifference(session, fixture).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << ::testing::PrintToString(keys) << ", not "
                                       << fixtureName << " in 24 rows:\n"
                                       << fixtureDifference(session, fixture);
}

// Most terminals open at 80x24: the program runs there with no notice, and
// every screen is the 80x25 one without its row 25, which holds nothing.
TEST(TwentyFourRowsTest, AWholeSessionRunsInAWindowOf80x24) {
  SessionOptions options = programOptions();
  options.rows = 24;
  PtySession session(options);
  ScreenFixture title = titleFixture();
  ASSERT_TRUE(firstTwentyFourRows(title));
  ASSERT_TRUE(session.waitUntil([&] { return fixtureDifference(session, title).empty(); }))
      << fixtureDifference(session, title);
  ASSERT_TRUE(typeAndSeeRows(session, " ", "entry_amount.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, "1000\r12\r36\r", "payment_menu_1000.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, "2\r40\r", "override_menu.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, "1\r", "schedule_page1.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, " ", "schedule_page2.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, " ", "totals.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, "k", "totals_menu.txt"));
  ASSERT_TRUE(typeAndSeeRows(session, "3\r", "restart_after_totals.txt"));
  session.send("D");
  expectCleanEnd(session);
  expectClearedInOwnColors(session);
}

// Where the kernel knows no size, LINES and COLUMNS say it: a window of
// 100x30 given only by them gets the screen in its middle.
TEST(WindowSizeTest, LinesAndColumnsTellTheSizeTheTerminalCannotReport) {
  SessionOptions options = programOptions();
  options.rows = 30;
  options.columns = 100;
  options.reportsSize = false;
  options.environment.push_back("LINES=30");
  options.environment.push_back("COLUMNS=100");
  PtySession session(options);
  EXPECT_TRUE(session.waitUntil([&] { return session.text(23, 25, 47) == TitlePrompt; }))
      << "row 23 |" << session.rowText(23) << "|";
  EXPECT_EQ(session.codeAt(7, 28), 201);
  session.send("x");
  expectCleanEnd(session);
}

// The cells of `rows` from (top, left), 1-based, 80 columns and 25 rows.
Picture areaOf(const Picture& rows, int top, int left) {
  Picture area;
  for (int row = top; row < top + 25; ++row) {
    const std::u32string cells = codePoints(rows.at(static_cast<std::size_t>(row - 1)));
    std::string line;
    for (char32_t c : cells.substr(static_cast<std::size_t>(left - 1), 80)) line += utf8(c);
    area.push_back(std::move(line));
  }
  return area;
}

// On a 100x30 terminal the area starts at row 3, column 11; every cell
// around it is a blank on the border colour.
constexpr int AreaTop = 3;
constexpr int AreaLeft = 11;

std::string centredDifference(const PtySession& session, const ScreenFixture& fixture, int border) {
  std::string difference;
  const Picture characters = picture(session);
  const Picture background = backgroundMap(session);
  for (int row = 1; row <= session.rows(); ++row) {
    for (int column = 1; column <= session.columns(); ++column) {
      const bool inside =
          row >= AreaTop && row < AreaTop + 25 && column >= AreaLeft && column < AreaLeft + 80;
      const CellInfo cell = session.cell(row, column);
      if (!inside && (cell.character != U' ' || cell.background != border))
        difference += "border cell " + std::to_string(row) + "," + std::to_string(column) +
                      " is not blank on " + std::to_string(border) + "\n";
    }
  }
  difference += pictureDifference(areaOf(characters, AreaTop, AreaLeft), fixture.characters);
  difference +=
      pictureDifference(areaOf(foregroundMap(session), AreaTop, AreaLeft), fixture.foreground);
  difference += pictureDifference(areaOf(background, AreaTop, AreaLeft), fixture.background);
  if (fixture.cursorShown && session.cursorVisible() != *fixture.cursorShown)
    difference += "cursor visibility\n";
  if (fixture.cursorRow && (session.cursorRow() != *fixture.cursorRow + AreaTop - 1 ||
                            session.cursorColumn() != *fixture.cursorColumn + AreaLeft - 1))
    difference += "cursor at " + std::to_string(session.cursorRow()) + "," +
                  std::to_string(session.cursorColumn()) + "\n";
  return difference;
}

::testing::AssertionResult typeAndSeeCentred(PtySession& session, const std::string& keys,
                                             const ScreenFixture& fixture, int border) {
  session.send(keys);
  if (session.waitUntil([&] { return centredDifference(session, fixture, border).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << ::testing::PrintToString(keys) << ", not "
                                       << fixture.name << " centred on border " << border << ":\n"
                                       << centredDifference(session, fixture, border);
}

// The title's border is black, the entry screen's green; after a start over
// the title's first colour setting makes it black again.
TEST(LargeTerminalTest, TheScreenStandsCentredInTheBorderColour) {
  SessionOptions options = programOptions();
  options.rows = 30;
  options.columns = 100;
  PtySession session(options);
  ASSERT_TRUE(typeAndSeeCentred(session, "", titleFixture(), 0));
  ASSERT_TRUE(typeAndSeeCentred(session, " ", loadFixture("entry_amount.txt"), 2));
  ASSERT_TRUE(
      typeAndSeeCentred(session, "1000\r12\r36\r", loadFixture("payment_menu_1000.txt"), 2));
  ASSERT_TRUE(typeAndSeeCentred(session, "3\rR", loadFixture("title_after_restart.txt"), 0));
  session.send("X");
  expectCleanEnd(session);
}

// Growing from 80x25 while a number is typed moves everything, the cursor
// included, to the middle.
TEST(LargeTerminalTest, GrowingWhileTypingRecentresTheScreen) {
  PtySession session(programOptions());
  ASSERT_TRUE(goTo(session, AmountTyping));
  session.send(std::string(BackspaceKey) + BackspaceKey);
  ASSERT_TRUE(session.waitForText(9, 26, "  "));
  session.resize(30, 100);
  EXPECT_TRUE(typeAndSeeCentred(session, "", loadFixture("entry_amount.txt"), 2));
  terminate(session);
}

}  // namespace
}  // namespace qv::e2e
