#pragma once
// Whole screens as text, for comparison with a fixture: the picture (one
// UTF-8 string per row) and colour maps (one character per cell).
#include <string>
#include <vector>

#include "tests/e2e/PtySession.h"

namespace qv::e2e {

using Picture = std::vector<std::string>;

// In an expected picture or map this matches any cell. It is no code page 437
// glyph, so the screen itself never shows it.
inline constexpr char32_t Wildcard = U'¤';
inline const std::string WildcardText = "¤";

// Every row, every column, as the terminal shows it.
Picture picture(const PtySession& session);

// The foreground as a hex digit 0-F per cell; blank cells, whose foreground
// cannot be seen, as ' '; a colour outside the 16 as '!'.
Picture foregroundMap(const PtySession& session);
// The background as a hex digit per cell.
Picture backgroundMap(const PtySession& session);
// '*' for a blinking character, '.' for any other cell (blanks never count).
Picture blinkMap(const PtySession& session);

// Rows that differ, each with both versions, or the empty string when the
// pictures agree. Both must have the same number of rows; in `expected`,
// Wildcard matches any one cell.
std::string pictureDifference(const Picture& actual, const Picture& expected);

// An expected screen built piece by piece, as a program draws it: the
// picture and its colour maps together. Starts blank, background 0.
class ExpectedScreen {
 public:
  explicit ExpectedScreen(int rows = 25, int columns = 80);

  // Writes `text` (UTF-8) from (row, column) in a foreground colour 0-31,
  // 16-31 blinking.
  ExpectedScreen& place(int row, int column, const std::string& text, int foreground,
                        int background = 0);
  // Cells whose content the test does not fix (it checks them otherwise).
  ExpectedScreen& anything(int row, int column, int length);
  // Every cell's background, as after a clear in that colour.
  ExpectedScreen& fillBackground(int background);

  const Picture& picture() const { return picture_; }
  const Picture& foreground() const { return foreground_; }
  const Picture& background() const { return background_; }
  const Picture& blink() const { return blink_; }

 private:
  void put(Picture& rows, int row, int column, char32_t c);

  Picture picture_;
  Picture foreground_;
  Picture background_;
  Picture blink_;
};

// Every difference between the screen and the expected one, map by map, or
// the empty string.
std::string screenDifference(const PtySession& session, const ExpectedScreen& expected);

// A row of `width` blanks with `text` (UTF-8) placed from `column` on; for
// building expected pictures row by row.
std::string placeText(std::string row, int column, const std::string& text);
std::string blankRow(int width = 80);

}  // namespace qv::e2e
