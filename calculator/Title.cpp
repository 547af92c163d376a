// The title screen: two double-line boxes with the maker's credit lines and
// the title, the clock lines, and the wait for the space bar or X.
#include <array>
#include <string_view>

#include "calculator/Locations.h"
#include "calculator/Statements.h"
#include "numbers/ArithmeticServices.h"

namespace qv {
namespace {

using namespace BoxCode;

// An edge is a corner, 40 bars and a corner, 42 characters from column 18, so the right side
// stands in column 18 + 41 = 59. A change to the 40 in edgeLine has to be matched here.
constexpr std::int16_t BoxColumn = 18, BoxRightColumn = 59;
constexpr std::int16_t Black = colorNumber(PcColor::Black),
                       LightBlue = colorNumber(PcColor::LightBlue),
                       LightGreen = colorNumber(PcColor::LightGreen),
                       LightCyan = colorNumber(PcColor::LightCyan),
                       LightRed = colorNumber(PcColor::LightRed),
                       Yellow = colorNumber(PcColor::Yellow), White = colorNumber(PcColor::White),
                       LightBlueBlinking = blinkingColorNumber(PcColor::LightBlue);

// This counts polls, not time, so how often the clock is redrawn depends on how long a poll takes.
constexpr float PollsPerClockUpdate = 1000;

// Row and column are screen positions, not offsets inside a box: moving a box means changing its
// lines here as well as the rows given to drawBox.
struct BoxLine {
  std::int16_t row;
  std::int16_t column;
  std::int16_t color;
  std::string_view text;
};

// The maker's credit lines: name, place and telephone, series, slogan and
// notice of rights, then the title.
constexpr std::array UpperBoxLines{
    BoxLine{6, 28, White, "Thornquill Softworks."},
    BoxLine{7, 23, LightGreen, "Fenwick Hollow, ND (701) 555-0147"},
    BoxLine{8, 23, Yellow, "Hearthstone Household Ledger Line"},
    BoxLine{9, 22, LightCyan, "      Figures you can trust"},
};
constexpr std::array LowerBoxLines{
    BoxLine{14, 22, LightGreen, "(C) Copyright 1986 Odile Brannock."},
    BoxLine{15, 27, LightBlueBlinking, "QUORVANDELITE CALCULATOR"},
};

// The colour stays set after the text, so whatever prints next without choosing its own takes it
// over.
void printPiece(Session& s, std::int16_t row, std::int16_t column, std::int16_t color,
                const Text& text, LocationNumber at) {
  setColors(s.console.screen, color, Black, Black, at);
  moveCursor(s.console.screen, row, column, at);
  printText(s.console, text);
}

Text edgeLine(std::int16_t left, std::int16_t right, LocationNumber at) {
  return boxRow(left, repeatChar(40, Horizontal, at), right, at);
}

// The rows must fit the lines: 5 and 10 frame the four at 6 to 9, 13 and 16 the two at 14 and 15.
template <std::size_t N>
void drawBox(Session& s, std::int16_t topRow, std::int16_t bottomRow, std::int16_t color,
             const std::array<BoxLine, N>& lines, LocationNumber at) {
  printPiece(s, topRow, BoxColumn, color, edgeLine(TopLeft, TopRight, at), at);
  endLine(s.console.screen);
  const Text side = charText(Vertical, at);
  for (const BoxLine& line : lines) {
    printPiece(s, line.row, BoxColumn, color, side, at);
    // Text from column 23 has room for 36 characters; the right side is printed after it and would
    // cover what reached column 59.
    printPiece(s, line.row, line.column, line.color, Text(line.text), Location::TitleCredits);
    printPiece(s, line.row, BoxRightColumn, color, side, at);
    endLine(s.console.screen);
  }
  printPiece(s, bottomRow, BoxColumn, color, edgeLine(BottomLeft, BottomRight, at), at);
  endLine(s.console.screen);
}

// Sets no colour of its own and relies on the white chosen before the first call. Fixed positions
// make each redraw land on the last one.
void showClockLines(Session& s) {
  moveCursor(s.console.screen, 18, 27, Location::ClockDate);
  printText(s.console, "       ");
  printText(s.console, dateText(s.console));
  endLine(s.console.screen);
  moveCursor(s.console.screen, 19, 29, Location::ClockTime);
  printText(s.console, "      ");
  printText(s.console, timeText(s.console));
  endLine(s.console.screen);
}

}  // namespace

ProgramState showTitleScreen(Session& s) {
  clearScreen(s.console.screen);
  drawBox(s, 5, 10, LightBlue, UpperBoxLines, Location::TitleUpperBox);
  drawBox(s, 13, 16, LightRed, LowerBoxLines, Location::TitleLowerBox);
  printPiece(s, 21, 15, Yellow, "Press SPACEBAR to continue or the X Key to EXIT",
             Location::TitlePrompt);
  setColors(s.console.screen, White, Black, Black, Location::TitleColors);
  showClockLines(s);

  ArithmeticFaults& faults = s.numbers.faults;
  for (;;) {
    // The count runs from 1 to 1000 inclusive, so 1000 polls pass before the clock is redrawn and
    // the count starts again.
    s.state.titlePollCount = storeSingle(faults, 1);
    checkArithmetic(faults, Location::TitlePollCountStart);
    while (s.state.titlePollCount <= PollsPerClockUpdate) {
      // Each poll replaces promptKey, so other keys are dropped, and the key that ends the screen
      // is still there on return.
      s.state.promptKey = pollKey(s.console);
      if (textsEqual(s.state.promptKey, " ")) return ProgramState::Entry;
      if (textsEqual(s.state.promptKey, "X") || textsEqual(s.state.promptKey, "x"))
        return ProgramState::End;
      s.state.titlePollCount = storeSingle(faults, Number(s.state.titlePollCount) + 1);
      checkArithmetic(faults, Location::TitlePollCountStep);
    }
    showClockLines(s);
  }
}

}  // namespace qv
