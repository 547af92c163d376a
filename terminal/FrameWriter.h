#pragma once
// The renderer's pen: writes one frame's bytes and keeps the shadow in step
// with them, so that after every call the shadow says what the terminal
// shows. It also answers what a write would cost, for the renderer's choices.
#include <array>
#include <string>
#include <vector>

#include "terminal/Renderer.h"

namespace qv {

// How an attribute looks on one terminal: the SGR state that shows it.
struct Rendition {
  int foreground = -1;  // terminal colour number, -1 for the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

Rendition renditionOf(ShownAttribute attribute, const TerminalCapabilities& caps);

// The shadow's part that one row's writing touches, to try a way of writing
// the row and take it back.
struct RowSnapshot {
  std::vector<ShownCell> cells;
  CursorPlace cursor;
  ShownAttribute attributes;
  std::size_t outputSize;
};

class FrameWriter {
 public:
  FrameWriter(TerminalShadow& shadow, const RenderTarget& target);

  std::string take() { return std::move(out_); }
  std::size_t size() const { return out_.size(); }
  const std::string& bytes() const { return out_; }

  // --- What the terminal shows ---
  ShownCell& shadowCell(int row, int column) {
    return shadow_.cells[static_cast<std::size_t>(row) * size_.columns + column];
  }
  const ShownCell& shadowCell(int row, int column) const {
    return shadow_.cells[static_cast<std::size_t>(row) * size_.columns + column];
  }
  const std::string& glyph(std::uint8_t code) const { return glyphs_[code]; }
  bool isBlank(const ShownCell& cell) const { return glyph(cell.character) == " "; }
  // Whether `shown` looks like `wanted`: a blank shows only its background.
  bool looksSame(const ShownCell& shown, const ShownCell& wanted) const;
  // Whether a blank in `attribute` can be written with the pen as it is.
  bool penShowsBlank(ShownAttribute attribute) const;
  // Whether `cell` can be written with the pen as it is.
  bool penWrites(const ShownCell& cell) const;
  CursorPlace cursor() const { return shadow_.cursor; }
  // Whether an erase leaves blanks that look like blanks in `attribute`:
  // with back-colour erase any background, otherwise only the default one.
  bool canErase(ShownAttribute attribute) const;
  // Whether a run of `code` can go by rep: only where its glyph is ASCII.
  // Terminals with rep do not all repeat a character outside ASCII (tmux
  // 3.3a under TERM=xterm-256color ignores the repeat), and the entry does
  // not say which do.
  bool canRepeat(std::uint8_t code) const {
    const std::string& shown = glyph(code);
    return caps_.repeatLast && shown.size() == 1 && static_cast<unsigned char>(shown[0]) < 0x80;
  }
  bool canEraseCharacters() const { return static_cast<bool>(caps_.eraseCharacters); }
  bool canEraseToLineEnd() const { return !caps_.clearToLineEnd.empty(); }
  std::size_t repeatBytes(int more) const { return caps_.repeatLast(more, 0).size(); }
  std::size_t eraseBytes(int count) const { return caps_.eraseCharacters(count, 0).size(); }
  // Whether writing the bottom-right cell would wrap and scroll at once.
  bool lastCellNeedsCare() const { return caps_.autoRightMargin && !caps_.eatNewlineGlitch; }
  // The bytes of the shortest move from `from` to (row, column).
  std::string moveBytes(CursorPlace from, int row, int column) const;

  // --- Writing ---
  void moveTo(int row, int column);
  void setColors(ShownAttribute wanted);
  void setCursorVisible(bool visible);
  // The cell at (row, column), moving there first when needed.
  void writeCell(int row, int column, ShownCell cell);
  // `count` copies of `cell` from (row, column): the cell, then rep's tail.
  void repeatCell(int row, int column, ShownCell cell, int count);
  // `count` blanks from (row, column) in `attribute`, by ech; the cursor stays.
  void eraseCells(int row, int column, ShownAttribute attribute, int count);
  // Blanks from (row, column) to the end of the row, by el.
  void eraseToLineEnd(int row, int column, ShownAttribute attribute);
  // Every cell blank in `attribute`, by clear; the cursor goes home.
  void clearAll(ShownAttribute attribute);
  // Text at the cursor in the terminal's default colours (the notice).
  void writePlain(const std::string& text);
  void append(const std::string& bytes) { out_ += bytes; }

  RowSnapshot snapshot(int row) const;
  void restore(int row, const RowSnapshot& snapshot);

 private:
  ShownAttribute put(ShownCell cell);
  std::string tabsTo(int from, int column) const;
  void writeLastCell(int row, int column, ShownCell cell);
  // The attribute an erase leaves with the pen at `pen`.
  ShownAttribute erasedAttribute(ShownAttribute pen) const;
  void cursorAfterWriting(int row, int lastColumn);

  TerminalShadow& shadow_;
  const TerminalCapabilities& caps_;
  TerminalSize size_;
  const std::array<std::string, 256>& glyphs_;  // by code: UTF-8 or ASCII stand-ins
  std::string out_;
};

}  // namespace qv
