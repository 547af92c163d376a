#include "cli/ScreenLines.h"

namespace qv {

ScreenLines::ScreenLines() { clearScreen(screen_); }

void ScreenLines::text(std::string_view words) { writeText(screen_, Text(words)); }

void ScreenLines::tabTo(int column) { tabToColumn(screen_, static_cast<std::int16_t>(column)); }

void ScreenLines::endLine() { qv::endLine(screen_); }

void ScreenLines::takeLines(std::string& out) {
  // A row still being written counts as a line too.
  const int rows = screen_.cursorColumn > 1 ? screen_.cursorRow : screen_.cursorRow - 1;
  for (int row = 1; row <= rows; ++row) {
    const auto& cells = screen_.cells[static_cast<std::size_t>(row - 1)];
    int length = ScreenColumns;
    while (length > 0 && cells[static_cast<std::size_t>(length - 1)].character == Blank) --length;
    for (int column = 0; column < length; ++column)
      out.push_back(static_cast<char>(cells[static_cast<std::size_t>(column)].character));
    out.push_back('\n');
  }
  // Only the rows written need blanking again.
  clearTopRows(screen_, screen_.cursorRow);
}

}  // namespace qv
