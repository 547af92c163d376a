// The title screen on the headless terminal: its pieces, the clock lines,
// the keys it answers and the break request.
#include <gtest/gtest.h>

#include "tests/calculator/CalculatorFixture.h"

namespace qv::testing {
namespace {

// Plays the title screen from a script and checks what is left on the screen. Each test queues
// keys, idle polls, clock changes, a break or a hang-up before its one call of run.run(), then
// reads the outcome and the cells. Rows and columns count from 1 but substr offsets from 0, so
// column 27 is offset 26.
constexpr std::uint8_t attr(int foreground, int background = 0) {
  return cellAttributeOf(TextAttribute{static_cast<std::uint8_t>(foreground),
                                       static_cast<std::uint8_t>(background), 0});
}

// `inner` counts the fill alone, so 40 gives a string of 42, the length the box rows have in the
// table of pieces.
std::string box(char left, char fill, char right, int inner) {
  return std::string(1, left) + std::string(inner, fill) + std::string(1, right);
}

TEST(TitleScreen, DrawsBoxesCreditsTitleAndPromptInTheirColours) {
  CalculatorRun run;
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);

  // Code page 437 bytes for the double-line corners and edge; 186 further down is the upright side
  // of the same set.
  const std::string upperTop = box('\xC9', '\xCD', '\xBB', 40);
  const std::string upperBottom = box('\xC8', '\xCD', '\xBC', 40);
  EXPECT_EQ(run.row(5), std::string(17, ' ') + upperTop);
  EXPECT_EQ(run.row(10), std::string(17, ' ') + upperBottom);
  EXPECT_EQ(run.row(13), std::string(17, ' ') + upperTop);
  EXPECT_EQ(run.row(16), std::string(17, ' ') + upperBottom);

  struct Piece {
    int row, column, length, foreground;
  };
  const Piece pieces[] = {
      {5, 18, 42, 9},   {6, 28, 21, 15},  {7, 23, 33, 10},  {8, 23, 33, 14},
      {9, 22, 27, 11},  {10, 18, 42, 9},  {13, 18, 42, 12}, {14, 22, 34, 10},
      {15, 27, 24, 25}, {16, 18, 42, 12}, {21, 15, 47, 14},
  };
  // A piece covers column to column + length - 1: the boxes run from 18 to 18 + 42 - 1 = 59.
  for (const Piece& p : pieces) {
    for (int c = p.column; c < p.column + p.length; ++c)
      ASSERT_EQ(run.attribute(p.row, c), attr(p.foreground)) << "row " << p.row << " col " << c;
    // Blanks carry a colour too, so the loop above would accept a length that counts trailing
    // blanks; a visible last character rules that out.
    EXPECT_NE(run.screen().at(p.row, p.column + p.length - 1).character, ' ')
        << "row " << p.row << " ends at its length";
  }
  for (int row : {6, 7, 8, 9, 14, 15}) {
    EXPECT_EQ(run.screen().at(row, 18).character, 186) << row;
    EXPECT_EQ(run.screen().at(row, 59).character, 186) << row;
    EXPECT_EQ(run.attribute(row, 59), attr(row < 12 ? 9 : 12)) << row;
  }
  // The piece on row 9 starts at column 22 with six blanks, which are coloured like its text.
  EXPECT_EQ(run.row(9).substr(21, 6), "      ");
  EXPECT_EQ(run.row(15).substr(26, 24), "QUORVANDELITE CALCULATOR");
  EXPECT_EQ(run.row(21).substr(14), "Press SPACEBAR to continue or the X Key to EXIT");
  EXPECT_TRUE(run.row(14).find("1986") != std::string::npos);
}

TEST(TitleScreen, ClockLinesShowTheDateAndTheTimeRoundedToTheSecond) {
  CalculatorRun run;
  // The 75 rounds second 59 up, and the carry runs through the minutes into the hour: 13:59:59
  // becomes 14:00:00.
  run.script().setTime(LocalTime{2001, 3, 1, 13, 59, 59, 75});
  ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
  EXPECT_EQ(run.row(18), std::string(33, ' ') + "03-01-2001");
  EXPECT_EQ(run.row(19), std::string(34, ' ') + "14:00:00");
  EXPECT_EQ(run.attribute(18, 34), attr(15));
  EXPECT_EQ(run.attribute(19, 42), attr(15));
  // Everything the title does not draw keeps the colours of the first clear.
  EXPECT_EQ(run.attribute(1, 1), attr(7));
  EXPECT_EQ(run.attribute(25, 80), attr(7));
}

TEST(TitleScreen, ClockLinesAreRewrittenAfterEvery1000Polls) {
  const LocalTime later{2026, 12, 22, 9, 31, 2, 0};
  for (int pollsBeforeChange : {999, 1000}) {
    CalculatorRun run;
    // With 1000 the clock changes after 999 polls and the last poll completes the count, so the
    // new time is printed. With 999 the count falls one short and the old time stays.
    run.script().idle(pollsBeforeChange - 1).clockAt(later).idle(1);
    ASSERT_EQ(run.run(), Outcome::WaitingForKeys);
    const bool rewritten = pollsBeforeChange == 1000;
    EXPECT_EQ(run.row(19).substr(34), rewritten ? "09:31:02" : "09:30:15") << pollsBeforeChange;
  }
}

TEST(TitleScreen, SpaceGoesOnXEndsOtherKeysAreDropped) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    Outcome outcome;
    bool entryShown;
  };
  const Case cases[] = {
      {"space", {characterKey(' ')}, Outcome::WaitingForKeys, true},
      {"A then space", {characterKey('A'), characterKey(' ')}, Outcome::WaitingForKeys, true},
      {"X", {characterKey('X')}, Outcome::Ended, false},
      {"x", {characterKey('x')}, Outcome::Ended, false},
      {"Y, Enter, arrow",
       {characterKey('Y'), characterKey(13), pcKey(PcKey::Up)},
       Outcome::WaitingForKeys,
       false},
  };
  for (const Case& c : cases) {
    CalculatorRun run;
    for (Key key : c.keys) run.script().press(key);
    EXPECT_EQ(run.run(), c.outcome) << c.name;
    // The outcome can't tell a space from a dropped key, as both runs end waiting for keys; row 3
    // shows which screen is up.
    const bool entryShown = run.row(3).find("Loan Quorvandelite") != std::string::npos;
    EXPECT_EQ(entryShown, c.entryShown) << c.name;
    if (c.outcome == Outcome::Ended) {
      // X clears the screen in white on black before the end.
      for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row(r), "") << c.name;
      EXPECT_EQ(run.attribute(12, 40), attr(15));
      EXPECT_EQ(run.screen().cursorRow, 1);
    } else if (!c.entryShown) {
      EXPECT_EQ(run.row(15).substr(26, 24), "QUORVANDELITE CALCULATOR") << c.name;
    }
  }
}

TEST(TitleScreen, BreakWithNoKeyEndsAtTheNextClockLinePrint) {
  CalculatorRun run;
  // The break arrives in the first poll; 999 more polls finish the pass.
  run.script().pressBreak().idle(998).clockAt(LocalTime{2030, 6, 7, 8, 9, 10, 0}).idle(1);
  EXPECT_EQ(run.run(), Outcome::Ended);
  // Ending before the 1000th poll would leave part of the script unplayed.
  EXPECT_TRUE(run.script().scriptDone());
  EXPECT_EQ(run.row(18), std::string(33, ' ') + "12-22-2026");  // not printed again
}

TEST(TitleScreen, BreakIsActedOnWhenAKeyIsTaken) {
  CalculatorRun run;
  run.script().pressBreak().type(" ");
  EXPECT_EQ(run.run(), Outcome::Ended);
  EXPECT_EQ(run.row(15).substr(26, 24), "QUORVANDELITE CALCULATOR");  // the space was not taken
}

// Five idle polls are far short of a clock line print and no key is queued, so only the hang-up
// can end this run.
TEST(TitleScreen, HangUpEndsTheProgramAtTheNextPoll) {
  CalculatorRun run;
  run.script().idle(5).hangUp();
  EXPECT_EQ(run.run(), Outcome::Ended);
}

}  // namespace
}  // namespace qv::testing
