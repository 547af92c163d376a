#pragma once
// Whether a MiniTerminal shows what the renderer was asked for, the way the
// eye sees it: every cell's glyph, and its colours as the terminal can show
// them (a blank shows only its background).
#include <string>

#include "screen/TextScreen.h"
#include "terminal/CodePage437.h"
#include "terminal/Renderer.h"
#include "tests/terminal/MiniTerminal.h"

namespace qv::testing {

// PC colour -> terminal colour: bits 0 and 2 swapped, bright ones + 8.
constexpr int TerminalColorOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

inline std::string expectedGlyph(std::uint8_t code, bool utf8) {
  if (code == 0) return " ";
  return utf8 ? std::string(utf8Glyph(code)) : std::string(1, asciiGlyph(code));
}

// How a cell of `attribute` (a PC attribute, or DefaultColors) should show.
inline MiniCell expectedCell(std::uint8_t code, ShownAttribute attribute,
                             const TerminalCapabilities& caps, bool utf8) {
  MiniCell cell;
  cell.glyph = expectedGlyph(code, utf8);
  if (attribute == DefaultColors) return cell;
  const auto pc = static_cast<std::uint8_t>(attribute);
  const int foreground = foregroundOf(pc);
  const bool sixteen = caps.setForeground && caps.colors >= 16;
  if (caps.setForeground)
    cell.foreground = sixteen ? TerminalColorOfPc[foreground] : TerminalColorOfPc[foreground & 7];
  cell.bold = foreground >= 8 && !sixteen && !caps.bold.empty();
  if (caps.setBackground) cell.background = TerminalColorOfPc[backgroundOf(pc)];
  cell.blink = blinksIn(pc) && !caps.blink.empty();
  return cell;
}

inline bool looksAlike(const MiniCell& shown, const MiniCell& wanted) {
  if (shown.glyph != wanted.glyph || shown.background != wanted.background) return false;
  if (wanted.glyph == " ") return true;
  return shown.foreground == wanted.foreground && shown.bold == wanted.bold &&
         shown.blink == wanted.blink;
}

inline std::string describe(const MiniCell& cell) {
  return "'" + cell.glyph + "' fg " + std::to_string(cell.foreground) + " bg " +
         std::to_string(cell.background) + (cell.bold ? " bold" : "") +
         (cell.blink ? " blink" : "");
}

// The first cell where `term` differs from the wanted cell, or "".
inline std::string cellDifference(const MiniTerminal& term, int row, int column,
                                  const MiniCell& wanted) {
  const MiniCell& shown = term.at(row, column);
  if (looksAlike(shown, wanted)) return {};
  return "cell " + std::to_string(row) + "," + std::to_string(column) + " shows " +
         describe(shown) + ", wanted " + describe(wanted);
}

// The model in the area centred on a terminal of `size` (rows 1-24 only on
// one of 24 rows), with blanks in `border` around it; or, on a terminal too
// small, the notice in default colours.
inline std::string shownDifference(const MiniTerminal& term, const TextScreen& screen,
                                   TerminalSize size, ShownAttribute border,
                                   const TerminalCapabilities& caps, bool utf8) {
  if (tooSmall(size)) {
    const std::vector<std::string> lines = smallTerminalNotice(size);
    for (int row = 0; row < size.rows; ++row) {
      const std::string line = row < static_cast<int>(lines.size()) ? lines[row] : "";
      for (int column = 0; column < size.columns; ++column) {
        const std::uint8_t code = column < static_cast<int>(line.size())
                                      ? static_cast<std::uint8_t>(line[column])
                                      : Blank;
        const std::string difference =
            cellDifference(term, row, column, expectedCell(code, DefaultColors, caps, utf8));
        if (!difference.empty()) return "notice: " + difference;
      }
    }
    return {};
  }
  const int shownRows = std::min(size.rows, ScreenRows);
  const int top = (size.rows - shownRows) / 2;
  const int left = (size.columns - ScreenColumns) / 2;
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 0; column < size.columns; ++column) {
      const int modelRow = row - top + 1;
      const int modelColumn = column - left + 1;
      const bool inside = modelRow >= 1 && modelRow <= shownRows && modelColumn >= 1 &&
                          modelColumn <= ScreenColumns;
      const MiniCell wanted =
          inside ? expectedCell(screen.at(modelRow, modelColumn).character,
                                screen.at(modelRow, modelColumn).cellAttribute, caps, utf8)
                 : expectedCell(Blank, border, caps, utf8);
      const std::string difference = cellDifference(term, row, column, wanted);
      if (!difference.empty()) return difference;
    }
  }
  return {};
}

}  // namespace qv::testing
