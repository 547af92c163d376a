#pragma once
// The 80 x 25 text screen model: cells, cursor, colours and the rules for
// writing, wrapping, scrolling, tabbing and the line editor's echo. Pure data
// and logic, no I/O; the terminal shows whatever this model holds.
#include <array>
#include <cstdint>
#include <optional>

#include "base/RuntimeError.h"
#include "base/Text.h"
#include "screen/TextAttribute.h"

namespace qv {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
constexpr int TextAreaRows = 24;  // rows 1-24 scroll; row 25 never does

struct ScreenCell {
  std::uint8_t character = Blank;
  std::uint8_t cellAttribute = 0x07;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

using ScreenRow = std::array<ScreenCell, ScreenColumns>;

struct TextScreen {
  std::array<ScreenRow, ScreenRows> cells{};
  int cursorRow = 1;     // 1-25
  int cursorColumn = 1;  // 1-80
  // Set only by writeCharacter, when a write ended in column 80 of the last
  // text row: the scroll that this causes waits until something follows (a
  // character, a line end, an echo; settlePendingScroll carries it out), so
  // that a full bottom row does not push the screen up before that. A clear
  // or a cursor move drops it.
  bool scrollPending = false;
  TextAttribute currentColors{};
  bool keyLineShown = false;  // kept on purpose though nothing shows the key line

  // 1-based access.
  ScreenCell& at(int row, int column) { return cells[row - 1][column - 1]; }
  const ScreenCell& at(int row, int column) const { return cells[row - 1][column - 1]; }
};

// --- Operations of the calculator's statements ---
// A bad argument of moveCursor or setColors raises error 5 at `at`.
void clearScreen(TextScreen& screen);
void moveCursor(TextScreen& screen, std::int16_t row, std::int16_t column, LocationNumber at);
void setColors(TextScreen& screen, std::optional<std::int16_t> foreground,
               std::optional<std::int16_t> background, std::optional<std::int16_t> border,
               LocationNumber at);
void endLine(TextScreen& screen);
void tabToColumn(TextScreen& screen, std::int16_t n);
void hideKeyLine(TextScreen& screen);

// --- Building blocks ---
// clearScreen of rows 1 to `rows` alone, for a screen whose rows below them
// are blank already: blanks them in the current colours and homes the cursor.
void clearTopRows(TextScreen& screen, int rows);
// The character rule. `moreFollow` tells whether further characters of the
// same write follow this one (then a full bottom row scrolls at once).
void writeCharacter(TextScreen& screen, std::uint8_t code, bool moreFollow);
// The characters of `text` by the character rule, without the line-fit rule.
void writeCharacters(TextScreen& screen, const Text& text);
// `printText` without its break check: the line-fit rule, then the characters.
void writeText(TextScreen& screen, const Text& text);
// Carries out a pending scroll, if any.
void settlePendingScroll(TextScreen& screen);
// Rows 2-24 up by one, row 24 blank in the current colours, cursor to (24, 1).
void scrollTextArea(TextScreen& screen);

// --- The echo of the line editor ---
// The echo of one typed code: 9 writes blanks up to the next eighth column,
// 10 ends the line, 11 homes the cursor, 12 clears the screen, 28-31 move the
// cursor right, left, up and down; 7 only carries out a pending scroll (the
// terminal sounds the bell); every other code is written into its cell.
void echoCode(TextScreen& screen, std::uint8_t code);
// Takes back the echo of one character: left, a blank, left again. Only one
// column is blanked, whatever the echo did.
void eraseEcho(TextScreen& screen);

// The 80 codes of a row, for tests and pictures.
Text rowText(const TextScreen& screen, int row);

}  // namespace qv
