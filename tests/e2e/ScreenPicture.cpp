/*
 * Turns a session's cells into rows of text and compares them with expected rows. Each map
 * function passes mapCells() a rule that gives one character per cell, so the maps line up cell
 * for cell. ExpectedScreen builds the same four maps by hand, and its blank, colour and blink
 * rules must stay equal to those of the map functions or matching screens would differ.
 * pictureDifference() does the comparing for both expected screens and fixtures.
 */
#include "tests/e2e/ScreenPicture.h"

#include <functional>

#include "tests/e2e/Glyphs.h"

namespace qv::e2e {
namespace {

Picture mapCells(const PtySession& session, const std::function<char32_t(const CellInfo&)>& show) {
  Picture rows;
  for (int row = 1; row <= session.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= session.columns(); ++column) {
      line += utf8(show(session.cell(row, column)));
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

// 9 gives '9', 10 gives 'A' and 15 gives 'F'. Anything else, such as the -1 of a colour outside
// the 16, gives '!', which equals no digit and so shows up as a difference.
char32_t hexDigit(int value) {
  if (value < 0 || value > 15) return U'!';
  return static_cast<char32_t>(value < 10 ? U'0' + value : U'A' + value - 10);
}

bool isBlank(const CellInfo& cell) { return cell.character == U' ' || cell.character == U'\u00A0'; }

// Compares code points, so that one index is one cell whatever its length in UTF-8. Wildcard
// counts only on the expected side.
bool rowsMatch(const std::u32string& actual, const std::u32string& expected) {
  if (actual.size() != expected.size()) return false;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (expected[i] != Wildcard && expected[i] != actual[i]) return false;
  }
  return true;
}

}  // namespace

Picture picture(const PtySession& session) {
  return mapCells(session, [](const CellInfo& cell) { return cell.character; });
}

Picture foregroundMap(const PtySession& session) {
  return mapCells(session, [](const CellInfo& cell) {
    return isBlank(cell) ? U' ' : hexDigit(cell.foreground);
  });
}

Picture backgroundMap(const PtySession& session) {
  return mapCells(session, [](const CellInfo& cell) { return hexDigit(cell.background); });
}

Picture blinkMap(const PtySession& session) {
  return mapCells(session,
                  [](const CellInfo& cell) { return cell.blink && !isBlank(cell) ? U'*' : U'.'; });
}

std::string pictureDifference(const Picture& actual, const Picture& expected) {
  // Returning here also keeps the loop below, which runs over the rows of `actual`, from indexing
  // past the end of `expected`.
  if (actual.size() != expected.size()) {
    return "the screen has " + std::to_string(actual.size()) + " rows, the fixture " +
           std::to_string(expected.size()) + "\n";
  }
  std::string difference;
  for (std::size_t row = 0; row < actual.size(); ++row) {
    if (rowsMatch(codePoints(actual[row]), codePoints(expected[row]))) continue;
    const std::string number = std::to_string(row + 1);
    difference += "row " + number + " is    |" + actual[row] + "|\n";
    difference += "row " + number + " wanted|" + expected[row] + "|\n";
  }
  return difference;
}

// foreground_ copies picture_, which works because picture_ is declared first and so initialised
// first. A blank row serves both: blanks have no visible foreground.
ExpectedScreen::ExpectedScreen(int rows, int columns)
    : picture_(static_cast<std::size_t>(rows), blankRow(columns)),
      foreground_(picture_),
      background_(static_cast<std::size_t>(rows),
                  std::string(static_cast<std::size_t>(columns), '0')),
      blink_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), '.')) {}

// A row outside the picture throws std::out_of_range from at(), row 0 included, while a column
// outside it is dropped by placeText(). The line is rebuilt because a glyph may take several
// bytes.
void ExpectedScreen::put(Picture& rows, int row, int column, char32_t c) {
  std::string& line = rows.at(static_cast<std::size_t>(row - 1));
  line = placeText(line, column, utf8(c));
}

ExpectedScreen& ExpectedScreen::place(int row, int column, const std::string& text, int foreground,
                                      int background) {
  const std::u32string cells = codePoints(text);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int at = column + static_cast<int>(i);
    const bool blank = cells[i] == U' ' || cells[i] == U'\u00A0';
    put(picture_, row, at, cells[i]);
    // Foreground 30 is colour 14 with blinking: 30 % 16 gives 'E' here, and 30 >= 16 puts '*' in
    // the blink map. A blank gets neither, as in foregroundMap() and blinkMap().
    put(foreground_, row, at, blank ? U' ' : hexDigit(foreground % 16));
    put(background_, row, at, hexDigit(background % 8));
    put(blink_, row, at, foreground >= 16 && !blank ? U'*' : U'.');
  }
  return *this;
}

ExpectedScreen& ExpectedScreen::anything(int row, int column, int length) {
  for (int at = column; at < column + length; ++at) {
    for (Picture* rows : {&picture_, &foreground_, &background_, &blink_})
      put(*rows, row, at, Wildcard);
  }
  return *this;
}

// Replaces the whole background map, including what earlier place() calls set, so it belongs at
// the start of a chain.
ExpectedScreen& ExpectedScreen::fillBackground(int background) {
  for (std::string& line : background_) {
    line.assign(line.size(), static_cast<char>(hexDigit(background % 8)));
  }
  return *this;
}

// All four maps are compared every time, so a cell the test leaves open must be marked with
// anything(). The cursor is not looked at.
std::string screenDifference(const PtySession& session, const ExpectedScreen& expected) {
  std::string difference;
  auto compare = [&difference](const char* what, const Picture& actual, const Picture& wanted) {
    const std::string rows = pictureDifference(actual, wanted);
    if (!rows.empty()) difference += std::string(what) + ":\n" + rows;
  };
  compare("characters", picture(session), expected.picture());
  compare("foreground", foregroundMap(session), expected.foreground());
  compare("background", backgroundMap(session), expected.background());
  compare("blinking", blinkMap(session), expected.blink());
  return difference;
}

std::string placeText(std::string row, int column, const std::string& text) {
  std::u32string cells = codePoints(row);
  const std::u32string placed = codePoints(text);
  // Text past the right edge is cut off, never wrapped or appended: "abc" at column 79 of an
  // 80-cell row sets cells 78 and 79, and 'c' at 80 is dropped. The row keeps its width.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(column - 1) + i;
    if (at < cells.size()) cells[at] = placed[i];
  }
  std::string out;
  for (char32_t c : cells) out += utf8(c);
  return out;
}

std::string blankRow(int width) { return std::string(static_cast<std::size_t>(width), ' '); }

}  // namespace qv::e2e
