// The line editor and the prompt on the headless terminal: what is stored in
// the line, what the echo leaves on the screen, and the ways out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calculator/NumericInput.h"
#include "keyboard/ScanCodes.h"
#include "screen/BreakFlag.h"
#include "screen/HeadlessTerminal.h"

namespace qv::testing {
namespace {

Text padded(const Text& text) { return text + Text(80 - text.size(), ' '); }

class NumericInputTest : public ::testing::Test {
 protected:
  void SetUp() override { BreakFlag::take(); }
  void TearDown() override { BreakFlag::take(); }

  Extended read(const Text& prompt = "") { return readNumber(console, line, prompt).value(); }

  std::vector<int> stored() const {
    return {line.characters.begin(), line.characters.begin() + line.length};
  }
  Text row(int r) const { return rowText(console.screen, r); }
  void placeCursor(int r, int c) {
    console.screen.cursorRow = r;
    console.screen.cursorColumn = c;
  }
  void expectCursor(int r, int c) const {
    EXPECT_EQ(console.screen.cursorRow, r);
    EXPECT_EQ(console.screen.cursorColumn, c);
  }

  HeadlessTerminal terminal;
  Console console{terminal};
  InputLine line;
};

TEST_F(NumericInputTest, EmptyPromptShowsQuestionMarkAndBlankThenTheTypedText) {
  line.length = 9;  // what an earlier read left: replaced, and read from its start
  line.readPosition = 7;
  terminal.type("42\r");
  EXPECT_EQ(read(), 42);
  EXPECT_EQ(row(1), padded("? 42"));
  expectCursor(2, 1);  // Enter writes nothing; the line end moves on
  EXPECT_EQ(stored(), (std::vector<int>{'4', '2'}));
  EXPECT_EQ(line.readPosition, 2);
}

TEST_F(NumericInputTest, PromptIsWrittenWithoutTheLineFitRule) {
  placeCursor(1, 70);
  terminal.type("7\r");
  EXPECT_EQ(read("INTEREST RATE %  "), 7);
  EXPECT_EQ(row(1).substr(69), "INTEREST RA");
  EXPECT_EQ(row(2), padded("TE %  ? 7"));
}

TEST_F(NumericInputTest, BackspaceAndLeftArrowRemoveTheLastCharacter) {
  terminal.type("12\b5\r");
  EXPECT_EQ(read(), 15);
  EXPECT_EQ(stored(), (std::vector<int>{'1', '5'}));
  EXPECT_EQ(row(1), padded("? 15"));

  terminal.type("12").press(pcKey(PcKey::Left)).type("5\r");
  EXPECT_EQ(read(), 15);
  EXPECT_EQ(row(2), padded("? 15"));
}

TEST_F(NumericInputTest, EraseOnAnEmptyLineLeavesThePromptAlone) {
  terminal.type("\b")
      .press(pcKey(PcKey::Left))
      .type(
          "\x1b"
          "5\r");
  EXPECT_EQ(read(), 5);
  EXPECT_EQ(row(1), padded("? 5"));
}

TEST_F(NumericInputTest, EscRemovesTheWholeLineOneErasePerCharacter) {
  terminal.type(
      "123\x1b"
      "7\r");
  EXPECT_EQ(read("N "), 7);
  EXPECT_EQ(stored(), std::vector<int>{'7'});
  EXPECT_EQ(row(1), padded("N ? 7"));
}

TEST_F(NumericInputTest, RightArrowStoresCodeZeroAndShowsABlankCell) {
  terminal.type("12").press(pcKey(PcKey::Right)).type("5\r");
  EXPECT_EQ(read(), 12);
  EXPECT_EQ(stored(), (std::vector<int>{49, 50, 0, 53}));
  EXPECT_EQ(console.screen.at(1, 5).character, 0);  // the cell holds 0
  EXPECT_EQ(console.screen.at(1, 6).character, '5');
}

TEST_F(NumericInputTest, TabEchoesBlanksButItsEraseBlanksOneColumn) {
  terminal.type("1\t");
  terminal.type("\b2\r");
  EXPECT_EQ(read(), 12);  // the line is "12"
  // "1" in column 3, the Tab to column 9, the erase blanks column 8 only,
  // where the "2" lands.
  EXPECT_EQ(row(1), padded("? 1    2"));
}

TEST_F(NumericInputTest, CtrlLAfterTheDigitsEndsTheNumber) {
  console.screen.at(5, 5).character = 'x';
  terminal.type("12\x0c\r");
  EXPECT_EQ(read("AMOUNT "), 12);
  EXPECT_EQ(stored(), (std::vector<int>{'1', '2', 12}));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), padded("")) << "row " << r;
  expectCursor(2, 1);
}

TEST_F(NumericInputTest, CtrlLBeforeTheDigitsMakesTheValueZero) {
  terminal.type(
      "\x0c"
      "34\r");
  EXPECT_EQ(read("AMOUNT "), 0);
  EXPECT_EQ(row(1), padded("34"));
}

TEST_F(NumericInputTest, CharacterBeyondTheFullLineIsNeitherStoredNorShown) {
  terminal.type(std::string(255, 'A') + "B" + "\b" + "C\r");
  EXPECT_EQ(read(), 0);
  ASSERT_EQ(line.length, 255);
  EXPECT_EQ(line.characters[253], 'A');
  EXPECT_EQ(line.characters[254], 'C');
  // "? " and 255 characters: rows 1-3 full, the last one in row 4, column 17.
  EXPECT_EQ(row(1), "? " + std::string(78, 'A'));
  EXPECT_EQ(row(3), std::string(80, 'A'));
  EXPECT_EQ(row(4), padded(std::string(16, 'A') + "C"));
}

TEST_F(NumericInputTest, EraseGoesBackAcrossTheRowEnd) {
  // "? " ends in column 79, so "1" is echoed into column 80 and "2" wraps.
  terminal.type("12\b\b5\r");
  EXPECT_EQ(read(std::string(77, 'P')), 5);
  EXPECT_EQ(row(1), std::string(77, 'P') + "? 5");
  EXPECT_EQ(row(2), padded(""));
  expectCursor(3, 1);
}

TEST_F(NumericInputTest, EraseAfterAnEchoIntoTheLastCellScrollsFirst) {
  console.screen.at(2, 1).character = 'M';
  placeCursor(24, 1);
  // "7" fills column 80 of row 24: the scroll waits. The Backspace carries
  // it out, then erases "7", which is now on row 23.
  terminal.type("7\b8");
  EXPECT_THROW(read(std::string(77, 'P')), ScriptExhausted);
  EXPECT_EQ(row(1), padded("M"));
  EXPECT_EQ(row(23), std::string(77, 'P') + "? 8");
  EXPECT_EQ(row(24), padded(""));
  expectCursor(24, 1);
  EXPECT_FALSE(console.screen.scrollPending);  // "8" on row 23 wraps to row 24 without a scroll
  EXPECT_EQ(stored(), std::vector<int>{'8'});
}

TEST_F(NumericInputTest, KeysTypedBeforeThePromptAreTakenAsIfTypedAfterIt) {
  console.keys.push_back(characterKey('4'));
  console.keys.push_back(characterKey('2'));
  terminal.type("\r");
  EXPECT_EQ(read("CHOICE "), 42);
  EXPECT_EQ(row(1), padded("CHOICE ? 42"));
}

TEST_F(NumericInputTest, CursorIsShownWhileTypingAndHiddenAfterEnter) {
  terminal.type("5\r");
  EXPECT_EQ(read(), 5);
  EXPECT_TRUE(terminal.cursorShownAtLastPresent());  // the last wait showed it
  EXPECT_FALSE(console.cursorShown);
  presentScreen(console);
  EXPECT_FALSE(terminal.cursorShownAtLastPresent());
}

TEST_F(NumericInputTest, RunningOutOfScriptEndsTheReadAndHidesTheCursor) {
  terminal.type("12");
  EXPECT_THROW(read(), ScriptExhausted);
  EXPECT_TRUE(terminal.cursorShownAtLastPresent());
  EXPECT_FALSE(console.cursorShown);
  EXPECT_EQ(stored(), (std::vector<int>{'1', '2'}));
}

TEST_F(NumericInputTest, BreakWhileWaitingEndsTheProgram) {
  terminal.type("12").pressBreak().type("3\r");
  EXPECT_THROW(read(), ProgramEnd);
  EXPECT_FALSE(console.cursorShown);
  EXPECT_EQ(stored(), (std::vector<int>{'1', '2'}));
  EXPECT_FALSE(BreakFlag::isRaised());
}

TEST_F(NumericInputTest, CtrlGBeepsWithoutMovingTheCursor) {
  terminal.type("\a3\r");
  EXPECT_EQ(read(), 0);  // code 7 is not a blank: no number
  EXPECT_EQ(terminal.beepCount(), 1);
  EXPECT_EQ(row(1), padded("? 3"));
  EXPECT_EQ(stored(), (std::vector<int>{7, '3'}));
}

// Each key other than Enter, the erases and Esc is stored as its code and
// echoed by the screen's echo rule (tests/screen/echo_test.cpp), from
// anywhere on the screen.
TEST_F(NumericInputTest, KeysAreStoredAsTheirCodesAndEchoedByTheScreensRule) {
  const Key keys[] = {characterKey('A'), pcKey(PcKey::F1), characterKey(7),  characterKey(9),
                      characterKey(10),  characterKey(11), characterKey(12), characterKey(28),
                      characterKey(29),  characterKey(30), characterKey(31), characterKey(201)};
  for (const Key key : keys) {
    for (const auto& [row, column] : {std::pair{5, 10}, std::pair{24, 80}, std::pair{25, 1}}) {
      HeadlessTerminal script;
      Console here(script);
      here.screen.cursorRow = row;
      here.screen.cursorColumn = column;
      here.screen.at(3, 3).character = 'x';
      TextScreen expected = here.screen;
      echoCode(expected, key.code);
      script.press(key);
      InputLine typed;
      EXPECT_THROW(editLine(here, typed), ScriptExhausted);
      const std::string what = "key " + std::to_string(key.code) + "/" +
                               std::to_string(key.scanCode) + " at " + std::to_string(row) + "," +
                               std::to_string(column);
      EXPECT_EQ(here.screen.cells, expected.cells) << what;
      EXPECT_EQ(here.screen.cursorRow, expected.cursorRow) << what;
      EXPECT_EQ(here.screen.cursorColumn, expected.cursorColumn) << what;
      EXPECT_EQ(here.screen.scrollPending, expected.scrollPending) << what;
      ASSERT_EQ(typed.length, 1) << what;
      EXPECT_EQ(typed.characters[0], key.code) << what;
    }
  }
}

}  // namespace
}  // namespace qv::testing
