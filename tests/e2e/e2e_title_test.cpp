// The title screen of the real program, read through a terminal emulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>

#include "tests/e2e/ProgramSession.h"

namespace qv::e2e {
namespace {

// The shift is in seconds and is added before the conversion, so a shift near midnight also
// changes the date fields. localtime_r fills the caller's own struct, so a second call leaves an
// earlier result alone.
std::tm localNow(std::time_t shift = 0) {
  const std::time_t now = std::time(nullptr) + shift;
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// tm_mon counts from 0 and tm_year from 1900: the fields 0, 5 and 125 give "01-05-2025".
std::string dateOf(const std::tm& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

// Seconds between two HH:MM:SS texts, the short way round midnight.
int secondsApart(const std::string& left, const std::string& right) {
  // Reads fixed positions, so both texts need two digits in each field; std::stoi throws where no
  // digit stands.
  auto seconds = [](const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
           std::stoi(t.substr(6, 2));
  };
  const int apart = std::abs(seconds(left) - seconds(right));
  // 23:59:59 against 00:00:01 is 86398 seconds apart by subtraction, and 86400 - 86398 gives the
  // true 2.
  return std::min(apart, 86400 - apart);
}

std::string timeOf(const std::tm& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

class TitleScreenTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests may rely on a painted
  // title and a readable clock.
  void SetUp() override {
    ASSERT_TRUE(session.waitUntil([this] { return showsTitle(session) && clockShown(); }))
        << "no title screen; row 21 shows |" << session.rowText(21) << "|";
  }

  // regex_match must cover the whole text, so a half-painted date or time does not count as shown.
  bool clockShown() const {
    return std::regex_match(session.text(18, 34, 10), std::regex(R"(\d\d-\d\d-\d{4})")) &&
           std::regex_match(session.text(19, 35, 8), std::regex(R"(\d\d:\d\d:\d\d)"));
  }

  // GoogleTest builds a new fixture object for each test, so no test sees keys sent by another.
  PtySession session{programOptions()};
};

TEST_F(TitleScreenTest, ShowsBoxesTitleAndPromptInTheirColours) {
  EXPECT_EQ(screenDifference(session, expectedTitleScreen()), "");
  EXPECT_FALSE(session.cursorVisible());
  EXPECT_FALSE(session.altScreenActive());
  EXPECT_EQ(session.codeAt(5, 18), 201);
  EXPECT_EQ(session.codeAt(5, 19), 205);
  EXPECT_EQ(session.codeAt(6, 59), 186);
  EXPECT_EQ(session.codeAt(16, 59), 188);
  const CellInfo title = session.cell(15, 27);
  EXPECT_EQ(title.foreground, 9);
  EXPECT_TRUE(title.blink);
  EXPECT_EQ(title.background, 0);
}

// The credit lines are the program's own words; each must fill its place in
// its colour and stay inside it.
TEST_F(TitleScreenTest, CreditLinesStandInTheirPlacesAndColours) {
  struct Line {
    int row, column, length, foreground;
  };
  for (const Line& line : {Line{6, 28, 21, 15}, Line{7, 23, 33, 10}, Line{8, 23, 33, 14},
                           Line{9, 28, 21, 11}, Line{14, 22, 34, 10}}) {
    SCOPED_TRACE("credit line on row " + std::to_string(line.row));
    EXPECT_NE(session.cell(line.row, line.column).character, U' ') << "starts with a blank";
    for (int column = line.column; column < line.column + line.length; ++column) {
      const CellInfo cell = session.cell(line.row, column);
      EXPECT_EQ(cell.background, 0) << "column " << column;
      EXPECT_FALSE(cell.blink) << "column " << column;
      // A blank shows no foreground colour, so only its background and blink are checked.
      if (cell.character != U' ') {
        EXPECT_EQ(cell.foreground, line.foreground) << "column " << column;
      }
    }
  }
}

TEST_F(TitleScreenTest, ClockLinesShowTheLocalDateAndTime) {
  const std::string date = session.text(18, 34, 10);
  // Midnight may pass between the paint and this check: a date painted at 23:59:59 and checked at
  // 00:00:02 still matches the clock five seconds back.
  EXPECT_TRUE(date == dateOf(localNow()) || date == dateOf(localNow(-5))) << date;
  EXPECT_LE(secondsApart(session.text(19, 35, 8), timeOf(localNow())), 3);
  for (int column = 34; column <= 43; ++column) EXPECT_EQ(session.cell(18, column).foreground, 15);
  for (int column = 35; column <= 42; ++column) EXPECT_EQ(session.cell(19, column).foreground, 15);
}

TEST_F(TitleScreenTest, TimeLineMovesOnWhileNoKeyIsPressed) {
  const std::string first = session.text(19, 35, 8);
  // No key is sent, so only the program's own clock can change this text.
  EXPECT_TRUE(session.waitUntil([&] { return session.text(19, 35, 8) != first; }))
      << "the time stayed at " << first;
  EXPECT_TRUE(showsTitle(session));
  EXPECT_FALSE(session.cursorVisible());
}

// Keys other than the space bar and X are dropped one by one, in order: an X
// typed after them still ends the program.
TEST_F(TitleScreenTest, OtherKeysAreDroppedAndTheWaitGoesOn) {
  // The escape sequences are those of an arrow and a function key; no byte here is a space or an
  // X, which would end the wait early.
  session.send("Y\r\x1b[A\x1bOP7q");
  session.send("X");
  // Waiting for the exit first makes the comparison below see the final screen.
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
  ExpectedScreen blank;
  EXPECT_EQ(screenDifference(session, blank), "");
}

}  // namespace
}  // namespace qv::e2e
