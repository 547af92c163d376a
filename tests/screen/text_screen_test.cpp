// The text screen's rules, cell by cell.
#include <gtest/gtest.h>

#include <optional>

#include "screen/ErrorStop.h"
#include "screen/TextScreen.h"

namespace qv::testing {
namespace {

// Drives the text screen through its public calls and checks the cells, cursor and colours they
// leave. The tests cover line fitting and wrapping, the scroll that waits after the last cell of
// row 24, tabs, clearing, colour attributes, bad arguments, text building and the key line in row
// 25. Each case starts from a fresh screen, places the cursor, writes, and then reads single cells
// or whole rows. A raised run-time error is turned into the error stop by a helper, so one test
// can check both the error and the text it puts on the screen.
Text filled(int length, char c) { return Text(static_cast<std::size_t>(length), c); }

// Runs `call`; the run-time error it raises becomes the error stop on
// `screen`, as in the calculator's flow. Gives that error.
template <typename Call>
std::optional<RuntimeError> stopOnRaise(TextScreen& screen, Call call) {
  // Only RuntimeErrorRaised is caught; another exception leaves the helper and fails the test.
  try {
    call();
  } catch (const RuntimeErrorRaised& raised) {
    // The stop writes its text and then throws ProgramEnd. The expectation takes that exception,
    // so the caller can go on to look at the screen.
    EXPECT_THROW(stopOnError(screen, raised.error), ProgramEnd);
    return raised.error;
  }
  // An empty result never equals an expected error, so a call that fails to raise one is reported
  // by the caller's comparison.
  return std::nullopt;
}

TEST(LineFitRule, TextThatDoesNotFitStartsOnTheNextRow) {
  TextScreen screen;
  // Columns 70 to 80 leave 11 cells, too few for 20 characters but enough to start a longer text.
  moveCursor(screen, 3, 70, 0);
  writeText(screen, filled(20, 'a'));
  EXPECT_EQ(screen.at(3, 70).character, ' ');
  EXPECT_EQ(screen.at(4, 1).character, 'a');
  EXPECT_EQ(screen.at(4, 20).character, 'a');
  EXPECT_EQ(screen.cursorRow, 4);
  EXPECT_EQ(screen.cursorColumn, 21);
}

TEST(LineFitRule, TextLongerThanARowWrapsFromTheCursor) {
  TextScreen screen;
  moveCursor(screen, 3, 70, 0);
  // 90 characters fit on no row, so moving to the next one would not help and the text starts at
  // the cursor.
  writeText(screen, filled(90, 'b'));
  EXPECT_EQ(screen.at(3, 70).character, 'b');
  EXPECT_EQ(screen.at(3, 80).character, 'b');
  EXPECT_EQ(screen.at(4, 79).character, 'b');  // 11 on row 3, 79 on row 4
  EXPECT_EQ(screen.at(4, 80).character, ' ');
  EXPECT_EQ(screen.cursorRow, 4);
  EXPECT_EQ(screen.cursorColumn, 80);
}

TEST(Wrapping, FullRowThenEndLineLeavesTheNextRowUntouched) {
  TextScreen screen;
  moveCursor(screen, 7, 5, 0);
  writeText(screen, "keep");
  moveCursor(screen, 6, 1, 0);
  // Filling column 80 already puts the cursor at the start of row 7. The line end then goes on to
  // row 8, which is why "keep" survives.
  writeText(screen, filled(80, '_'));
  endLine(screen);
  EXPECT_EQ(rowText(screen, 6), filled(80, '_'));
  EXPECT_EQ(screen.at(7, 5).character, 'k');
  EXPECT_EQ(screen.cursorRow, 8);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(DeferredScroll, TextEndingInTheLastCellWaitsForTheNextCharacter) {
  TextScreen screen;
  moveCursor(screen, 1, 1, 0);
  writeText(screen, "top");
  // Ten characters from column 71 end exactly in column 80.
  moveCursor(screen, 24, 71, 0);
  writeText(screen, filled(10, 'z'));
  EXPECT_TRUE(screen.scrollPending);
  // While the scroll waits, the cursor already stands at the start of row 24 although the old text
  // is still in that row.
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(rowText(screen, 1).substr(0, 3), "top");  // not scrolled yet

  // The next character first moves the rows up, so the z's go to row 23 and row 1 loses its text.
  writeText(screen, "n");
  EXPECT_FALSE(screen.scrollPending);
  EXPECT_EQ(rowText(screen, 1).substr(0, 3), "   ");
  EXPECT_EQ(screen.at(23, 80).character, 'z');
  EXPECT_EQ(screen.at(24, 1).character, 'n');
}

TEST(DeferredScroll, MoveOrClearInBetweenMeansNoScroll) {
  for (bool useClear : {false, true}) {
    TextScreen screen;
    moveCursor(screen, 2, 1, 0);
    writeText(screen, "second");
    moveCursor(screen, 24, 80, 0);
    writeText(screen, "x");
    ASSERT_TRUE(screen.scrollPending);
    if (useClear)
      clearScreen(screen);
    else
      moveCursor(screen, 10, 10, 0);
    EXPECT_FALSE(screen.scrollPending);
    writeText(screen, "y");
    // Only the move leaves old text to look at; after a clear both rows are blank anyway.
    if (!useClear) {
      EXPECT_EQ(rowText(screen, 2).substr(0, 6), "second");
      EXPECT_EQ(screen.at(24, 80).character, 'x');
    }
  }
}

TEST(DeferredScroll, LongTextScrollsAtOnceWhenMoreFollows) {
  TextScreen screen;
  moveCursor(screen, 24, 75, 0);
  writeText(screen, filled(90, 'w'));  // longer than a row: no line fit
  EXPECT_FALSE(screen.scrollPending);
  EXPECT_EQ(screen.at(23, 75).character, 'w');
  // Six characters end the first row and 84 remain: 80 fill a row and 4 start the last one. More
  // text followed each full row, so both scrolls were done at once.
  EXPECT_EQ(screen.at(24, 84 - 80).character, 'w');  // 6 on the old row, 84 after
  EXPECT_EQ(screen.cursorRow, 24);
}

TEST(EndLine, OnTheBottomRowScrollsAndLeavesRow25Alone) {
  TextScreen screen;
  setColors(screen, 15, 1, 2, 0);
  // Row 25 lies outside the scrolled area and must keep its text when row 24 moves up.
  moveCursor(screen, 25, 1, 0);
  writeText(screen, "bottom");
  moveCursor(screen, 24, 1, 0);
  writeText(screen, "last");
  endLine(screen);
  EXPECT_EQ(rowText(screen, 23).substr(0, 4), "last");
  EXPECT_EQ(rowText(screen, 24), filled(80, ' '));
  // The new row takes the current colours, background 1 in the high half and foreground 15 in the
  // low: 0x1F.
  EXPECT_EQ(screen.at(24, 1).cellAttribute, 0x1F);
  EXPECT_EQ(rowText(screen, 25).substr(0, 6), "bottom");
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(EndLine, FullBottomRowThenEndLineScrollsTwice) {
  TextScreen screen;
  moveCursor(screen, 24, 1, 0);
  writeText(screen, filled(80, '_'));
  // The full row left one scroll waiting. The line end carries it out and then scrolls for itself,
  // so the text climbs from row 24 to row 22.
  endLine(screen);
  EXPECT_EQ(rowText(screen, 22), filled(80, '_'));
  EXPECT_EQ(rowText(screen, 23), filled(80, ' '));
  EXPECT_EQ(screen.cursorRow, 24);
}

TEST(TabToColumn, TargetsAndBlanks) {
  struct Case {
    int startColumn;
    std::int16_t n;
    int endRow;
    int endColumn;
  };
  // A target left of the cursor is reached on the next row, as with 6 from column 40; one equal to
  // the cursor's column moves nothing. Large targets wrap by the row width: 81 becomes 1, and 256
  // becomes 256 - 3 * 80 = 16. Both 0 and 300 lead to column 1.
  const Case cases[] = {
      {1, 27, 5, 27}, {27, 27, 5, 27}, {40, 6, 6, 6},  {1, 81, 5, 1},
      {5, 81, 6, 1},  {5, 0, 6, 1},    {5, 300, 6, 1}, {1, 256, 5, 16},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    moveCursor(screen, 5, static_cast<std::int16_t>(c.startColumn), 0);
    screen.at(5, 30) = {'q', 7};
    tabToColumn(screen, c.n);
    EXPECT_EQ(screen.cursorRow, c.endRow) << "n=" << c.n << " from " << c.startColumn;
    EXPECT_EQ(screen.cursorColumn, c.endColumn) << "n=" << c.n << " from " << c.startColumn;
  }
  TextScreen screen;
  moveCursor(screen, 5, 1, 0);
  writeText(screen, filled(30, 'q'));
  moveCursor(screen, 5, 1, 0);
  tabToColumn(screen, 27);  // the blanks overwrite what the cells held
  // The tab blanks columns 1 to 26 and stops before its target, so the q in column 27 stays.
  EXPECT_EQ(rowText(screen, 5).substr(0, 27), filled(26, ' ') + "q");
}

TEST(ClearScreen, BlanksEveryRowInTheCurrentColoursAndKeepsTheBorder) {
  TextScreen screen;
  writeText(screen, "hello");
  setColors(screen, 15, 1, 2, 0);
  clearScreen(screen);
  // Whole cells are compared, attribute included, and row 25 belongs to the cleared area. The
  // assertion stops at the first wrong cell rather than reporting up to 2000.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.at(row, column), (ScreenCell{32, 0x1F}));
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.currentColors.border, 2);
}

// Rows below the cleared ones keep what they hold; a scroll waiting at the
// bottom row is dropped with the cursor's place.
TEST(ClearScreen, TopRowsAloneLeaveTheRestAndHomeTheCursor) {
  TextScreen screen;
  writeText(screen, "one");
  endLine(screen);
  writeText(screen, "two");
  moveCursor(screen, 24, 80, 0);
  writeText(screen, "x");
  ASSERT_TRUE(screen.scrollPending);
  clearTopRows(screen, 1);
  EXPECT_EQ(rowText(screen, 1), filled(80, ' '));
  EXPECT_EQ(rowText(screen, 2), "two" + filled(77, ' '));
  // The x still being in row 24 shows that the waiting scroll was dropped and not carried out.
  EXPECT_EQ(rowText(screen, 24), filled(79, ' ') + "x");
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_FALSE(screen.scrollPending);
  // Then the next character goes to the top without a scroll.
  writeText(screen, "y");
  EXPECT_EQ(rowText(screen, 1), "y" + filled(79, ' '));
  EXPECT_EQ(rowText(screen, 24), filled(79, ' ') + "x");
}

TEST(Colors, AttributeByteAndBlinking) {
  TextScreen screen;
  // Foreground 25 is 16 + 9: the 16 asks for blinking and 9 is the colour. The background keeps
  // only its low three bits, so 9 comes back as 1.
  setColors(screen, 25, 9, 0, 0);
  writeText(screen, "b");
  const std::uint8_t attribute = screen.at(1, 1).cellAttribute;
  EXPECT_TRUE(blinksIn(attribute));
  EXPECT_EQ(foregroundOf(attribute), 9);
  EXPECT_EQ(backgroundOf(attribute), 1);
  // An empty argument leaves that colour as it was.
  setColors(screen, std::nullopt, 4, std::nullopt, 0);  // background keeps the blink
  EXPECT_EQ(screen.currentColors.foreground, 25);
  // 0x80 for blinking, 4 in the background bits and 9 in the foreground give 0xC9.
  EXPECT_EQ(cellAttributeOf(screen.currentColors), 0xC9);
}

// A service given a bad argument stops the program with error 5 and the
// caller's location, having written nothing else.
struct BadCall {
  const char* what;
  // A plain function pointer, so the table's lambdas cannot capture; each gets the screen as its
  // argument.
  void (*call)(TextScreen&);
};

TEST(ServiceErrors, StopWithErrorFiveAndTheCallersLocation) {
  const BadCall calls[] = {
      {"row 0", [](TextScreen& s) { moveCursor(s, 0, 1, 4242); }},
      {"row 26", [](TextScreen& s) { moveCursor(s, 26, 1, 4242); }},
      {"column 0", [](TextScreen& s) { moveCursor(s, 1, 0, 4242); }},
      {"column 81", [](TextScreen& s) { moveCursor(s, 1, 81, 4242); }},
      {"foreground 32", [](TextScreen& s) { setColors(s, 32, 0, 0, 4242); }},
      {"foreground -1", [](TextScreen& s) { setColors(s, -1, 0, 0, 4242); }},
      {"background 16", [](TextScreen& s) { setColors(s, 1, 16, 0, 4242); }},
      {"border 16", [](TextScreen& s) { setColors(s, 1, 0, 16, 4242); }},
      {"charText 256", [](TextScreen&) { charText(256, 4242); }},
      {"repeatChar -1", [](TextScreen&) { repeatChar(-1, 65, 4242); }},
      {"repeatChar code 300", [](TextScreen&) { repeatChar(3, 300, 4242); }},
  };
  for (const BadCall& bad : calls) {
    TextScreen screen;
    // With the cursor in row 2, the stop's new line puts the message in row 3, where the check
    // reads it.
    moveCursor(screen, 2, 1, 0);
    EXPECT_EQ(stopOnRaise(screen, [&] { bad.call(screen); }),
              (RuntimeError{ErrorNumber::IllegalFunctionCall, 4242}))
        << bad.what;
    EXPECT_EQ(rowText(screen, 3).substr(0, 26), "Error 5  at pgm-ctr: 4242 ") << bad.what;
    EXPECT_EQ(screen.at(3, 1).cellAttribute, 0x07) << bad.what;
  }
}

TEST(ServiceErrors, SetColorsStopsAtTheFirstBadArgument) {
  // The arguments before the failing one are applied, those after it not.
  TextScreen screen;
  // 14 is stored, then 20 exceeds the background's limit of 15 and raises the error before the
  // border is reached. A caller that catches it is left with half-changed colours.
  EXPECT_THROW(setColors(screen, 14, 20, 9, 1), RuntimeErrorRaised);
  EXPECT_EQ(screen.currentColors, (TextAttribute{14, 0, 0}));
  TextScreen good;
  setColors(good, 14, 3, 9, 1);
  EXPECT_EQ(good.currentColors, (TextAttribute{14, 3, 9}));
}

TEST(Texts, BuildersAndLimits) {
  EXPECT_EQ(repeatChar(80, 95, 0), filled(80, '_'));
  EXPECT_EQ(repeatChar(0, 205, 0), "");
  const Text top =
      joinTexts(joinTexts(charText(201, 0), repeatChar(31, 205, 0), 0), charText(187, 0), 0);
  EXPECT_EQ(top.size(), 33u);
  EXPECT_EQ(codeAt(top, 0), 201);
  EXPECT_EQ(codeAt(top, 32), 187);

  // 16384 + 16383 = 32767 is the longest text allowed; joining the half with itself gives 32768
  // and raises the error.
  const Text half = repeatChar(16384, 65, 0);
  EXPECT_EQ(joinTexts(half, Text(16383, 'B'), 0).size(), 32767u);
  TextScreen screen;
  EXPECT_EQ(stopOnRaise(screen, [&] { joinTexts(half, half, 77); }),
            (RuntimeError{ErrorNumber::TextTooLong, 77}));
  // A fresh screen has its cursor in row 1, so the message lands in row 2.
  EXPECT_EQ(rowText(screen, 2).substr(0, 25), "Error 15  at pgm-ctr: 77 ");
}

TEST(Texts, CompareIsBytewiseAndCaseSensitive) {
  EXPECT_EQ(compareTexts("X", "x"), TextOrder::Less);
  EXPECT_EQ(compareTexts("ab", "abc"), TextOrder::Less);
  EXPECT_EQ(compareTexts("", ""), TextOrder::Equal);
  // The zero code counts as a character like the others, so this text has length 2 and is greater
  // than the empty one. Comparing as C strings would find them equal.
  EXPECT_EQ(compareTexts(Text{'\0', ';'}, ""), TextOrder::Greater);
  // As a signed char 0xC9 would be negative and sort before 'a'; as a code it is 201 against 97.
  EXPECT_EQ(compareTexts("\xC9", "a"), TextOrder::Greater);  // codes are unsigned
}

TEST(KeyLine, HideKeyLineBlanksRow25OnlyWhenShown) {
  TextScreen screen;
  screen.keyLineShown = true;
  // While the key line is shown, row 25 belongs to it and the cursor may not be moved there.
  EXPECT_THROW(moveCursor(screen, 25, 1, 0), RuntimeErrorRaised);
  TextScreen shown;
  shown.keyLineShown = true;
  shown.at(25, 3) = {'k', 7};
  setColors(shown, 15, 1, 2, 0);
  hideKeyLine(shown);
  EXPECT_FALSE(shown.keyLineShown);
  EXPECT_EQ(shown.at(25, 3), (ScreenCell{32, 0x1F}));
  TextScreen hidden;
  hidden.at(25, 3) = {'k', 7};
  // With no key line shown, row 25 holds the program's own text, so hiding must leave it alone.
  hideKeyLine(hidden);
  EXPECT_EQ(hidden.at(25, 3).character, 'k');
}

}  // namespace
}  // namespace qv::testing
