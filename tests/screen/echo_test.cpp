// The echo rules of the line editor on the text screen: where each typed
// code leaves the cursor, what it writes, and the erase step.
#include <gtest/gtest.h>

#include <string>

#include "screen/TextScreen.h"

namespace qv::testing {
namespace {

TextScreen screenWithCursorAt(int row, int column) {
  TextScreen screen;
  screen.cursorRow = row;
  screen.cursorColumn = column;
  return screen;
}

struct EchoCase {
  int row, column;
  std::uint8_t code;
  int rowAfter, columnAfter;
};

// The echo of one code from a given cursor position (code 0 is what a key
// without a character gives).
TEST(Echo, ControlCodesMoveTheCursor) {
  constexpr EchoCase cases[] = {
      {5, 10, 'A', 5, 11},  {5, 10, 0, 5, 11},    {5, 10, 7, 5, 10},    {1, 3, 9, 1, 9},
      {1, 9, 9, 1, 17},     {1, 72, 9, 1, 73},    {1, 73, 9, 2, 1},     {1, 80, 9, 2, 1},
      {5, 10, 10, 6, 1},    {12, 40, 11, 1, 1},   {12, 40, 12, 1, 1},   {5, 10, 28, 5, 11},
      {5, 80, 28, 6, 1},    {24, 80, 28, 24, 80}, {25, 80, 28, 25, 80}, {25, 5, 28, 25, 6},
      {5, 10, 29, 5, 9},    {5, 1, 29, 4, 80},    {1, 1, 29, 1, 1},     {25, 1, 29, 24, 80},
      {5, 10, 30, 4, 10},   {1, 10, 30, 1, 10},   {25, 3, 30, 24, 3},   {5, 10, 31, 6, 10},
      {24, 10, 31, 24, 10}, {25, 10, 31, 25, 10},
  };
  for (const EchoCase& c : cases) {
    TextScreen screen = screenWithCursorAt(c.row, c.column);
    echoCode(screen, c.code);
    const std::string what = "code " + std::to_string(c.code) + " at " + std::to_string(c.row) +
                             "," + std::to_string(c.column);
    EXPECT_EQ(screen.cursorRow, c.rowAfter) << what;
    EXPECT_EQ(screen.cursorColumn, c.columnAfter) << what;
  }
}

TEST(Echo, CellCodesAreWrittenAsTheyAre) {
  for (int code : {0, 1, 6, 14, 26, 32, 127, 201, 255}) {
    TextScreen screen;
    echoCode(screen, static_cast<std::uint8_t>(code));
    EXPECT_EQ(screen.at(1, 1).character, code);
    EXPECT_EQ(screen.cursorColumn, 2) << code;
  }
}

struct PendingScrollCase {
  std::uint8_t code;
  int rowAfter, columnAfter;
};

// After an echo into column 80 of row 24 the scroll waits; every control
// code's echo carries it out first, as a written character would.
TEST(Echo, ControlEchoesCarryOutAPendingScrollFirst) {
  constexpr PendingScrollCase cases[] = {
      {7, 24, 1}, {9, 24, 9}, {11, 1, 1}, {28, 24, 2}, {29, 23, 80}, {30, 23, 1}, {31, 24, 1},
  };
  for (const PendingScrollCase& c : cases) {
    TextScreen screen = screenWithCursorAt(24, 80);
    echoCode(screen, 'X');
    ASSERT_TRUE(screen.scrollPending);
    echoCode(screen, c.code);
    EXPECT_FALSE(screen.scrollPending) << "code " << int{c.code};
    EXPECT_EQ(screen.at(23, 80).character, 'X') << "code " << int{c.code};
    EXPECT_EQ(screen.cursorRow, c.rowAfter) << "code " << int{c.code};
    EXPECT_EQ(screen.cursorColumn, c.columnAfter) << "code " << int{c.code};
  }
}

// The erase step blanks the one cell left of the cursor, back across a row
// start, and leaves the cursor on it.
TEST(Echo, EraseBlanksOneCellToTheLeft) {
  const struct {
    int row, column;
    int erasedRow, erasedColumn;
  } cases[] = {{5, 10, 5, 9}, {5, 1, 4, 80}, {1, 1, 1, 1}, {25, 5, 25, 4}};
  for (const auto& c : cases) {
    TextScreen screen = screenWithCursorAt(c.row, c.column);
    for (auto& row : screen.cells)
      for (ScreenCell& cell : row) cell.character = 'q';
    eraseEcho(screen);
    const std::string what = std::to_string(c.row) + "," + std::to_string(c.column);
    EXPECT_EQ(screen.at(c.erasedRow, c.erasedColumn).character, Blank) << what;
    EXPECT_EQ(screen.cursorRow, c.erasedRow) << what;
    EXPECT_EQ(screen.cursorColumn, c.erasedColumn) << what;
    int blanks = 0;
    for (const auto& row : screen.cells)
      for (const ScreenCell& cell : row) blanks += cell.character == Blank ? 1 : 0;
    EXPECT_EQ(blanks, 1) << what;
  }
}

}  // namespace
}  // namespace qv::testing
