/*
 * Bytes enter through feed, which lets step consume one control, glyph or escape sequence at a
 * time. Escape sequences go on to escape, which moves the cursor, erases cells or lets sgr change
 * the pen. Printed glyphs, repeated ones included, pass through put, which stamps the pen's
 * colours on a cell and advances the cursor, with lineFeed doing the scrolling. Pen, cursor, modes
 * and last glyph carry over between calls, but a half-read sequence does not, so an escape
 * sequence must be whole within one feed.
 */
#pragma once
// A tiny terminal for the renderer's tests: it understands exactly the xterm
// strings of XtermCapabilities.h (cursor moves, SGR, clear, erases, REP,
// insert, cursor visibility) and keeps the cells, so a test can check what
// the terminal ends up showing rather than how the bytes are spelt.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

// Serves both as a stored cell and as the pen; the pen's glyph is unused, since put overwrites it
// in the copy it stores.
struct MiniCell {
  std::string glyph = " ";
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
};

class MiniTerminal {
 public:
  // `deferredWrap`: xterm's way (xenl); otherwise writing the last column
  // wraps at once and, at the bottom right, scrolls. `backColorErase`: an
  // erase leaves the pen's background (bce), otherwise the default one.
  MiniTerminal(int rows, int columns, bool deferredWrap = true, bool backColorErase = true)
      : rows_(rows),
        columns_(columns),
        deferredWrap_(deferredWrap),
        backColorErase_(backColorErase),
        cells_(static_cast<std::size_t>(rows) * columns) {}

  // As tmux 3.3a does with xterm's entry: a REP after a character outside
  // ASCII repeats nothing.
  void repeatOnlyAscii() { repeatsOnlyAscii_ = true; }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  // Row and column count from 0 and must lie inside the screen.
  const MiniCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int scrolls() const { return scrolls_; }
  // Looks at the pen, not at the cells: it tells whether the next glyph would come out in default
  // colours.
  bool attributesDefault() const {
    return pen_.foreground < 0 && pen_.background < 0 && !pen_.bold && !pen_.blink;
  }
  // Glyphs are UTF-8, so the text may hold more bytes than the row has columns.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) text += at(row, c).glyph;
    return text;
  }

 private:
  MiniCell& cell(int row, int column) {
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
  }

  std::size_t step(std::string_view b, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) return escape(b, i + 1);
    if (c == '\r') {
      column_ = 0;
      pendingWrap_ = false;
      return i + 1;
    }
    if (c == '\n') {
      lineFeed();
      return i + 1;
    }
    if (c == '\t') {
      // Tab stops are every 8 columns, and the last column stops the move: from column 5 to 8,
      // from 8 to 16, and on 80 columns from 75 to 79.
      column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
      pendingWrap_ = false;
      return i + 1;
    }
    if (c == '\b') {
      column_ = std::max(column_ - 1, 0);
      pendingWrap_ = false;
      return i + 1;
    }
    if (c < 0x20) return i + 1;
    // The lead byte gives the length, so a multibyte character fills one cell: E2 95 94 starts
    // with E2, is below F0, and is taken as 3 bytes.
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    put(std::string(b.substr(i, length)));
    return i + length;
  }

  std::size_t escape(std::string_view b, std::size_t i) {
    if (b[i] == '(') return i + 2;  // character set: always B here
    if (b[i] == 'E') {              // NEL
      column_ = 0;
      lineFeed();
      return i + 1;
    }
    if (b[i] != '[') return i + 1;
    ++i;
    const bool question = b[i] == '?';
    if (question) ++i;
    // Starting with one 0 lets a sequence without numbers be handled like one with a 0, which the
    // moves below read as 1.
    std::vector<int> params{0};
    bool any = false;
    while (b[i] == ';' || (b[i] >= '0' && b[i] <= '9')) {
      if (b[i] == ';')
        params.push_back(0);
      else {
        params.back() = params.back() * 10 + (b[i] - '0');
        any = true;
      }
      ++i;
    }
    const char final = b[i];
    const int count = std::max(params[0], 1);
    if (question) {
      // Of the private modes just 25, cursor visibility, has an effect; others, such as 12 in the
      // cursorNormal string, are skipped.
      if (params[0] == 25) cursorVisible_ = final == 'h';
    } else if (final == 'H') {
      // Addresses count from 1 and cells from 0: CSI 3;5H goes to row 2, column 4, and a bare CSI
      // H to 0,0. The address is not clamped, so it must lie on the screen.
      row_ = std::max(params[0], 1) - 1;
      column_ = (params.size() > 1 ? std::max(params[1], 1) : 1) - 1;
      pendingWrap_ = false;
    } else if (std::string_view("ABCDGd").find(final) != std::string_view::npos) {
      if (final == 'A') row_ = std::max(row_ - count, 0);
      if (final == 'B') row_ = std::min(row_ + count, rows_ - 1);
      if (final == 'C') column_ = std::min(column_ + count, columns_ - 1);
      if (final == 'D') column_ = std::max(column_ - count, 0);
      if (final == 'G') column_ = std::min(count, columns_) - 1;
      if (final == 'd') row_ = std::min(count, rows_) - 1;
      // An explicit move cancels the wrap owed by the last column; otherwise the next glyph would
      // land a row too low.
      pendingWrap_ = false;
    } else if (final == 'J' && params[0] == 2) {
      for (MiniCell& each : cells_) each = erased();
    } else if (final == 'K' && params[0] == 0) {
      for (int col = column_; col < columns_; ++col) cell(row_, col) = erased();
    } else if (final == 'X') {
      // Erasing stops at the end of the row and leaves the cursor where it is.
      for (int col = column_; col < std::min(column_ + count, columns_); ++col)
        cell(row_, col) = erased();
    } else if (final == 'b') {
      // One byte in the last glyph means ASCII. Repeats go through put, so they wrap and advance
      // as typed glyphs do.
      if (!repeatsOnlyAscii_ || lastGlyph_.size() == 1)
        for (int k = 0; k < count; ++k) put(lastGlyph_);
    } else if (final == '@') {
      // Copying runs from the right so that no cell is overwritten before it is moved; the row's
      // last cell drops off.
      for (int col = columns_ - 1; col > column_; --col) cell(row_, col) = cell(row_, col - 1);
      cell(row_, column_) = MiniCell{" ", pen_.foreground, pen_.background, false, false};
    } else if (final == 'h' || final == 'l') {
      if (params[0] == 4) insertMode_ = final == 'h';
    } else if (final == 'm') {
      if (!any) params = {0};
      sgr(params);
    }
    return i + 1;
  }

  void sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int n = p[k];
      if (n == 0)
        pen_ = MiniCell{};
      else if (n == 1)
        pen_.bold = true;
      else if (n == 5)
        pen_.blink = true;
      else if (n >= 30 && n <= 37)
        pen_.foreground = n - 30;
      else if (n >= 40 && n <= 47)
        pen_.background = n - 40;
      else if (n >= 90 && n <= 97)
        pen_.foreground = n - 90 + 8;
      else if (n >= 100 && n <= 107)
        pen_.background = n - 100 + 8;
      else if ((n == 38 || n == 48) && k + 2 < p.size()) {
        (n == 38 ? pen_.foreground : pen_.background) = p[k + 2];
        // Skips the 5 and the index of 38;5;n, or the 5 would be taken for blink.
        k += 2;
      }
    }
  }

  void lineFeed() {
    pendingWrap_ = false;
    if (++row_ < rows_) return;
    row_ = rows_ - 1;
    ++scrolls_;
    // Dropping the first row's cells moves the others up by one; resize then refills the bottom
    // row with default cells, whatever background the pen has.
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(rows_) * columns_);
  }

  // A blank as an erase leaves it.
  MiniCell erased() const {
    MiniCell blank;
    if (backColorErase_) blank.background = pen_.background;
    return blank;
  }

  void put(std::string glyph) {
    lastGlyph_ = glyph;
    // The wrap owed from the last column happens here, before anything is written, so a glyph at
    // the bottom right scrolls nothing until another follows it.
    if (pendingWrap_) {
      column_ = 0;
      lineFeed();
    }
    // In insert mode the rest of the row moves right first, making room for the glyph at the
    // cursor.
    if (insertMode_)
      for (int col = columns_ - 1; col > column_; --col) cell(row_, col) = cell(row_, col - 1);
    MiniCell written = pen_;
    written.glyph = std::move(glyph);
    cell(row_, column_) = written;
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (deferredWrap_) {
      // The cursor stays on the last column: on 80 columns it still reports 79 after the 80th
      // glyph.
      pendingWrap_ = true;
    } else {
      column_ = 0;
      lineFeed();
    }
  }

  int rows_;
  int columns_;
  bool deferredWrap_;
  bool backColorErase_;
  // Row after row, rows_ * columns_ cells; lineFeed restores that size after dropping a row.
  std::vector<MiniCell> cells_;
  std::string lastGlyph_ = " ";
  MiniCell pen_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  bool insertMode_ = false;
  bool repeatsOnlyAscii_ = false;
  bool cursorVisible_ = true;
  int scrolls_ = 0;
};

}  // namespace qv::testing
