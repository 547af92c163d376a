/*
 * Turns program output and typed echo into changes of the cells, cursor and colours of the
 * TextScreen passed in. Text runs from writeText through writeCharacters to writeCharacter, which
 * wraps at column 80 and picks between scrolling now and later. Writing a character, ending a line
 * or moving the echo cursor first settles a waiting scroll, while clears and moveCursor cancel it.
 */
#include "screen/TextScreen.h"

#include <algorithm>

#include "keyboard/Key.h"

namespace qv {
namespace {

constexpr int TabWidth = 8;

void blankRow(TextScreen& screen, int row) {
  const ScreenCell blank{Blank, cellAttributeOf(screen.currentColors)};
  screen.cells[row - 1].fill(blank);
}

}  // namespace

void scrollTextArea(TextScreen& screen) {
  // Copying upwards in ascending order is what makes the overlap work: each row is read before it
  // is overwritten. Row 25 stays out of the range.
  std::copy(screen.cells.begin() + 1, screen.cells.begin() + TextAreaRows, screen.cells.begin());
  blankRow(screen, TextAreaRows);
  screen.cursorRow = TextAreaRows;
  screen.cursorColumn = 1;
}

void settlePendingScroll(TextScreen& screen) {
  if (!screen.scrollPending) return;
  scrollTextArea(screen);
  // scrollTextArea leaves the flag alone, so without this the next character would scroll again.
  screen.scrollPending = false;
}

void writeCharacter(TextScreen& screen, std::uint8_t code, bool moreFollow) {
  settlePendingScroll(screen);
  screen.at(screen.cursorRow, screen.cursorColumn) = {code, cellAttributeOf(screen.currentColors)};
  if (++screen.cursorColumn <= ScreenColumns) return;
  screen.cursorColumn = 1;
  // Row 25 wraps to row 24 as well: its column 80 takes cursorRow to 26, which is past the text
  // area.
  if (++screen.cursorRow <= TextAreaRows) return;
  // Column 80 of row 24 (or of row 25) was written.
  screen.cursorRow = TextAreaRows;
  if (moreFollow)
    scrollTextArea(screen);
  else
    screen.scrollPending = true;
}

void writeCharacters(TextScreen& screen, const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    writeCharacter(screen, codeAt(text, i), i + 1 < text.size());
}

void writeText(TextScreen& screen, const Text& text) {
  if (text.empty()) return;
  const int length = static_cast<int>(text.size());
  // While a scroll is pending the next character lands in column 1.
  const int column = screen.scrollPending ? 1 : screen.cursorColumn;
  // Ten characters at column 71 end in column 80 and stay; at column 72 they start a new line. A
  // text longer than 80 cannot fit on any row, so it starts at the cursor and wraps.
  if (column + length - 1 > ScreenColumns && length <= ScreenColumns) endLine(screen);
  writeCharacters(screen, text);
}

void endLine(TextScreen& screen) {
  // After a write that filled row 24, this scroll and the one below both happen: the full row ends
  // up in row 22 with row 23 blank.
  settlePendingScroll(screen);
  screen.cursorColumn = 1;
  if (screen.cursorRow < TextAreaRows)
    ++screen.cursorRow;
  else
    scrollTextArea(screen);
}

void tabToColumn(TextScreen& screen, std::int16_t n) {
  // Column numbers wrap by the screen width: 80 stays 80, 81 becomes 1 and 256 becomes 16.
  // Anything outside 1-256 counts as column 1.
  const int target = (n >= 1 && n <= 256) ? ((n - 1) % ScreenColumns) + 1 : 1;
  if (target < screen.cursorColumn) endLine(screen);
  const int blanks = target - screen.cursorColumn;
  for (int i = 0; i < blanks; ++i) writeCharacter(screen, Blank, i + 1 < blanks);
}

void clearScreen(TextScreen& screen) {
  // A shown key line keeps row 25 out of the clear.
  clearTopRows(screen, screen.keyLineShown ? TextAreaRows : ScreenRows);
}

void clearTopRows(TextScreen& screen, int rows) {
  for (int row = 1; row <= rows; ++row) blankRow(screen, row);
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
  screen.scrollPending = false;
}

void moveCursor(TextScreen& screen, std::int16_t row, std::int16_t column, LocationNumber at) {
  const int lastRow = screen.keyLineShown ? TextAreaRows : ScreenRows;
  // Both checks come before the first store, so a bad column does not leave the cursor on the new
  // row.
  if (row < 1 || row > lastRow) raiseRuntimeError(ErrorNumber::IllegalFunctionCall, at);
  if (column < 1 || column > ScreenColumns) raiseRuntimeError(ErrorNumber::IllegalFunctionCall, at);
  screen.cursorRow = row;
  screen.cursorColumn = column;
  screen.scrollPending = false;
}

void setColors(TextScreen& screen, std::optional<std::int16_t> foreground,
               std::optional<std::int16_t> background, std::optional<std::int16_t> border,
               LocationNumber at) {
  // Checked and stored one by one, so a failing argument leaves the earlier
  // ones applied. The test is unsigned: negative values fail.
  auto store = [&](std::optional<std::int16_t> value, unsigned highest, std::uint8_t& field) {
    // An omitted argument keeps the colour in force.
    if (!value) return;
    // -1 turns into 65535 here and so exceeds either limit.
    if (static_cast<std::uint16_t>(*value) > highest)
      raiseRuntimeError(ErrorNumber::IllegalFunctionCall, at);
    field = static_cast<std::uint8_t>(*value);
  };
  store(foreground, 31, screen.currentColors.foreground);
  store(background, 15, screen.currentColors.background);
  store(border, 15, screen.currentColors.border);
}

void hideKeyLine(TextScreen& screen) {
  // Without a key line, row 25 may hold ordinary text, which must survive.
  if (!screen.keyLineShown) return;
  blankRow(screen, ScreenRows);
  screen.keyLineShown = false;
}

namespace {

// Cursor moves of the echo. Like a written character, each first carries out
// a scroll that waits from an echo into column 80 of row 24.
void echoLeft(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    // From (10, 1) the cursor goes to (9, 80); at (1, 1) it stays.
    --screen.cursorRow;
    screen.cursorColumn = ScreenColumns;
  }
}

void echoRight(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorColumn < ScreenColumns) {
    // At column 80 of row 24 or 25 the cursor stays put: moving right never scrolls.
    ++screen.cursorColumn;
  } else if (screen.cursorRow < TextAreaRows) {
    ++screen.cursorRow;
    screen.cursorColumn = 1;
  }
}

void echoUp(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorRow > 1) --screen.cursorRow;
}

void echoDown(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorRow < TextAreaRows) ++screen.cursorRow;
}

void echoHome(TextScreen& screen) {
  settlePendingScroll(screen);
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

void echoTab(TextScreen& screen) {
  settlePendingScroll(screen);
  // Column 1 gets 8 blanks and column 10 gets 7, ending at 9 and 17. As 80 is a multiple of 8, a
  // tab from columns 73-80 ends exactly at the row's edge and wraps.
  const int blanks = TabWidth - (screen.cursorColumn - 1) % TabWidth;
  for (int i = 0; i < blanks; ++i) writeCharacter(screen, Blank, i + 1 < blanks);
}

}  // namespace

void echoCode(TextScreen& screen, std::uint8_t code) {
  switch (code) {
    case ControlCode::Bell: settlePendingScroll(screen); return;
    case ControlCode::Tab: echoTab(screen); return;
    case ControlCode::LineFeed: endLine(screen); return;
    case ControlCode::Home: echoHome(screen); return;
    case ControlCode::FormFeed:
      settlePendingScroll(screen);
      clearScreen(screen);
      return;
    case ControlCode::CursorRight: echoRight(screen); return;
    case ControlCode::CursorLeft: echoLeft(screen); return;
    case ControlCode::CursorUp: echoUp(screen); return;
    case ControlCode::CursorDown: echoDown(screen); return;
    default:
      // Every other code, 0 included, leaves its cell.
      writeCharacter(screen, code, false);
  }
}

void eraseEcho(TextScreen& screen) {
  // After an echo into column 80 of row 24, this settles the scroll and steps from (24, 1) back to
  // (23, 80), where the character now is. The blank then moves the cursor on to (24, 1), and the
  // last step returns it.
  echoLeft(screen);
  writeCharacter(screen, Blank, false);
  echoLeft(screen);
}

Text rowText(const TextScreen& screen, int row) {
  Text text;
  for (const ScreenCell& cell : screen.cells[row - 1])
    text.push_back(static_cast<char>(cell.character));
  return text;
}

}  // namespace qv
