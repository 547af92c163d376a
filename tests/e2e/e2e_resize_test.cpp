// Terminals of other sizes: smaller than 80x25 the program shows a one-line
// notice and runs on; back at 80x25 it shows the whole screen again; larger,
// the 80x25 area stands in the middle with the border colour around it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ScreenFixture.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

std::string sizeText(int rows, int columns) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// The notice alone: on row 1 it names the size needed and the size there
// is; every other cell is blank and the cursor is hidden.
bool showsOnlyTheNotice(const PtySession& session) {
  const std::string first = session.rowText(1);
  if (first.find("80x25") == std::string::npos ||
      first.find(sizeText(session.rows(), session.columns())) == std::string::npos)
    return false;
  if (first.back() != ' ') return false;  // one line, and short of the edge
  for (int row = 2; row <= session.rows(); ++row) {
    if (session.rowText(row) != blankRow(session.columns())) return false;
  }
  return !session.cursorVisible();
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
    session.sendSignal(SIGTERM);
    expectCleanEnd(session);
  }
}

// One row or one column short is too small as well.
TEST(SmallTerminalTest, OneRowOrOneColumnShortIsTooSmall) {
  for (const auto& [rows, columns] : {std::pair{24, 80}, std::pair{25, 79}}) {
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

// While the notice shows, typed keys still go to the program, which works
// on its own picture; growing back shows where it got to.
TEST(SmallTerminalTest, TheProgramRunsOnWhileTheTerminalIsSmall) {
  PtySession session(programOptions());
  ASSERT_TRUE(goTo(session, AmountTyping));
  session.resize(20, 60);
  ASSERT_TRUE(waitForTheNotice(session));
  session.send(std::string(BackspaceKey) + BackspaceKey + "10000\r10\r12\r");
  EXPECT_FALSE(waitQuietly(
      session, [&] { return !showsOnlyTheNotice(session); }, milliseconds{200}))
      << "drew on the small terminal";
  session.resize(25, 80);
  const ScreenFixture menu = loadFixture("payment_menu_10000.txt");
  EXPECT_TRUE(session.waitUntil([&] { return fixtureDifference(session, menu).empty(); }))
      << fixtureDifference(session, menu);
  session.send("4\r");
  expectCleanEnd(session);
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
  session.sendSignal(SIGTERM);
  expectCleanEnd(session);
}

}  // namespace
}  // namespace qv::e2e
