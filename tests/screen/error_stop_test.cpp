// The text of the error stop, and where the stop writes it.
#include <gtest/gtest.h>

#include "base/ErrorStopText.h"
#include "screen/ErrorStop.h"
#include "screen/TextScreen.h"

namespace qv::testing {
namespace {

TEST(ErrorStop, TextHasABlankBeforeAndAfterEachNumber) {
  const struct {
    RuntimeError error;
    const char* text;
  } cases[] = {
      {{ErrorNumber::DivisionByZero, 1628}, "Error 11  at pgm-ctr: 1628 "},
      {{ErrorNumber::Overflow, 1535}, "Error 6  at pgm-ctr: 1535 "},
      {{ErrorNumber::IllegalFunctionCall, 4242}, "Error 5  at pgm-ctr: 4242 "},
      {{ErrorNumber::TextTooLong, 77}, "Error 15  at pgm-ctr: 77 "},
  };
  for (const auto& c : cases) EXPECT_EQ(errorStopText(c.error), c.text);
}

// On a new line in grey on black: a pending scroll is carried out first, then
// the line end scrolls again, both blanking row 24 in grey on black. The
// cursor stays after the text and the border keeps its colour.
TEST(ErrorStop, WritesTheTextOnANewLineInGreyOnBlack) {
  TextScreen screen;
  setColors(screen, 15, 1, 2, 0);
  moveCursor(screen, 24, 80, 0);
  writeText(screen, "x");
  ASSERT_TRUE(screen.scrollPending);
  EXPECT_THROW(stopOnError(screen, {ErrorNumber::DivisionByZero, 1628}), ProgramEnd);
  EXPECT_EQ(rowText(screen, 22).substr(79), "x");
  EXPECT_EQ(rowText(screen, 24), Text("Error 11  at pgm-ctr: 1628 ") + Text(53, ' '));
  EXPECT_EQ(screen.at(24, 1).cellAttribute, 0x07);
  EXPECT_EQ(screen.at(24, 27).cellAttribute, 0x07);
  EXPECT_EQ(screen.at(24, 28).cellAttribute, 0x07);
  EXPECT_EQ(screen.at(22, 80).cellAttribute, 0x1F);
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 28);
  EXPECT_EQ(screen.currentColors.border, 2);
}

}  // namespace
}  // namespace qv::testing
