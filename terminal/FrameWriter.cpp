#include "terminal/FrameWriter.h"

#include <algorithm>

#include "terminal/CodePage437.h"

namespace qv {
namespace {

// PC colour 1 is blue, terminal colour 1 is red: bits 0 and 2 trade places.
constexpr int terminalColorOf(int pcColor) {
  return (pcColor & 2) | ((pcColor & 1) << 2) | ((pcColor & 4) >> 2);
}
static_assert(terminalColorOf(1) == 4 && terminalColorOf(4) == 1 && terminalColorOf(3) == 6);

// What each code shows as; code 0 as a blank.
std::array<std::string, 256> glyphTable(bool utf8) {
  std::array<std::string, 256> table;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    // Built from a char: g++ 12 warns falsely (-Wrestrict) on the literal.
    if (code == 0)
      table[c] = std::string(1, ' ');
    else
      table[c] = utf8 ? std::string(utf8Glyph(c)) : std::string(1, asciiGlyph(c));
  }
  return table;
}

const std::array<std::string, 256>& glyphsFor(bool utf8) {
  static const std::array<std::string, 256> unicode = glyphTable(true);
  static const std::array<std::string, 256> ascii = glyphTable(false);
  return utf8 ? unicode : ascii;
}

}  // namespace

Rendition renditionOf(ShownAttribute attribute, const TerminalCapabilities& caps) {
  Rendition r;
  if (attribute == DefaultColors || attribute == UnknownColors) return r;
  const auto pc = static_cast<std::uint8_t>(attribute);
  const int foreground = foregroundOf(pc);
  const bool bright = foreground >= 8;
  if (caps.setForeground) {
    r.foreground = terminalColorOf(foreground & 7);
    if (caps.colors >= 16 && bright) r.foreground += 8;
  }
  // Where the terminal has too few colours, the bright ones are bold.
  r.bold = bright && (!caps.setForeground || caps.colors < 16) && !caps.bold.empty();
  if (caps.setBackground) r.background = terminalColorOf(backgroundOf(pc));
  r.blink = blinksIn(pc) && !caps.blink.empty();
  return r;
}

FrameWriter::FrameWriter(TerminalShadow& shadow, const RenderTarget& target)
    : shadow_(shadow),
      caps_(target.capabilities),
      size_(target.size),
      glyphs_(glyphsFor(target.utf8)) {}

bool FrameWriter::looksSame(const ShownCell& shown, const ShownCell& wanted) const {
  if (shown.attribute == UnknownColors) return false;
  if (shown == wanted) return true;
  const bool blank = isBlank(wanted);
  if (blank != isBlank(shown)) return false;
  const Rendition a = renditionOf(shown.attribute, caps_);
  const Rendition b = renditionOf(wanted.attribute, caps_);
  if (blank) return a.background == b.background;
  return glyph(shown.character) == glyph(wanted.character) && a == b;
}

bool FrameWriter::penShowsBlank(ShownAttribute attribute) const {
  return shadow_.attributes != UnknownColors && renditionOf(shadow_.attributes, caps_).background ==
                                                    renditionOf(attribute, caps_).background;
}

bool FrameWriter::penWrites(const ShownCell& cell) const {
  if (isBlank(cell)) return penShowsBlank(cell.attribute);
  return shadow_.attributes != UnknownColors &&
         renditionOf(shadow_.attributes, caps_) == renditionOf(cell.attribute, caps_);
}

ShownAttribute FrameWriter::erasedAttribute(ShownAttribute pen) const {
  return caps_.backColorErase ? pen : DefaultColors;
}

bool FrameWriter::canErase(ShownAttribute attribute) const {
  return caps_.backColorErase ||
         renditionOf(attribute, caps_).background == renditionOf(DefaultColors, caps_).background;
}

std::string FrameWriter::moveBytes(CursorPlace from, int row, int column) const {
  if (from == CursorPlace{row, column}) return {};
  std::string best = caps_.cursorAddress(row, column);
  auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row == 0 && column == 0) consider(caps_.cursorHome);
  if (!from.known()) return best;
  if (from.row == row) {
    if (caps_.columnAddress) consider(caps_.columnAddress(column, 0));
    if (column > from.column && caps_.cursorRight)
      consider(caps_.cursorRight(column - from.column, 0));
    if (column > from.column) consider(tabsTo(from.column, column));
    if (column < from.column) {
      if (caps_.cursorLeft) consider(caps_.cursorLeft(from.column - column, 0));
      if (!caps_.cursorLeftOne.empty() && from.column - column <= 4) {
        std::string steps;
        for (int i = column; i < from.column; ++i) steps += caps_.cursorLeftOne;
        consider(steps);
      }
    }
    if (!caps_.carriageReturn.empty()) {
      if (column == 0) consider(caps_.carriageReturn);
      if (column > 0 && caps_.cursorRight)
        consider(caps_.carriageReturn + caps_.cursorRight(column, 0));
    }
  } else if (row == from.row + 1 && !caps_.newLine.empty()) {
    // Never from the bottom row, where it would scroll: row exists.
    if (column == 0) consider(caps_.newLine);
    if (column > 0 && caps_.cursorRight) consider(caps_.newLine + caps_.cursorRight(column, 0));
  }
  if (from.row != row && from.column == column) {
    if (caps_.rowAddress) consider(caps_.rowAddress(row, 0));
    if (row > from.row && caps_.cursorDown) consider(caps_.cursorDown(row - from.row, 0));
    if (row < from.row && caps_.cursorUp) consider(caps_.cursorUp(from.row - row, 0));
  }
  return best;
}

// Tabs from `from` to the first stop at or past `column`, then back steps
// to `column`; empty when that is no way there.
std::string FrameWriter::tabsTo(int from, int column) const {
  if (caps_.tabForward.empty() || caps_.tabWidth <= 0) return {};
  constexpr int MostStepsBack = 4;
  std::string moves;
  for (int at = from; at < column;) {
    at = (at / caps_.tabWidth + 1) * caps_.tabWidth;
    if (at >= size_.columns) return {};
    moves += caps_.tabForward;
    if (at > column) {
      if (caps_.cursorLeftOne.empty() || at - column > MostStepsBack) return {};
      for (int i = column; i < at; ++i) moves += caps_.cursorLeftOne;
    }
  }
  return moves;
}

void FrameWriter::moveTo(int row, int column) {
  if (shadow_.cursor == CursorPlace{row, column}) return;
  out_ += moveBytes(shadow_.cursor, row, column);
  shadow_.cursor = {row, column};
}

void FrameWriter::setColors(ShownAttribute wanted) {
  ShownAttribute& current = shadow_.attributes;
  if (current != UnknownColors && renditionOf(current, caps_) == renditionOf(wanted, caps_)) {
    current = wanted;
    return;
  }
  if (caps_.exitAttributes.empty()) {
    // Nothing can be switched off again, so nothing is switched on.
    current = wanted;
    return;
  }
  const Rendition to = renditionOf(wanted, caps_);
  Rendition from;
  bool fromScratch = current == UnknownColors;
  if (!fromScratch) {
    from = renditionOf(current, caps_);
    // Bold, blink and a colour back to the default go only by resetting all.
    fromScratch = (from.bold && !to.bold) || (from.blink && !to.blink) ||
                  (from.foreground >= 0 && to.foreground < 0) ||
                  (from.background >= 0 && to.background < 0);
  }
  if (fromScratch) {
    out_ += caps_.exitAttributes;
    from = Rendition{};
  }
  if (to.foreground >= 0 && from.foreground != to.foreground)
    out_ += caps_.setForeground(to.foreground, 0);
  if (to.background >= 0 && from.background != to.background)
    out_ += caps_.setBackground(to.background, 0);
  if (to.bold && !from.bold) out_ += caps_.bold;
  if (to.blink && !from.blink) out_ += caps_.blink;
  current = wanted;
}

void FrameWriter::setCursorVisible(bool visible) {
  const CursorVisibility wanted = visible ? CursorVisibility::Shown : CursorVisibility::Hidden;
  if (shadow_.cursorVisibility == wanted) return;
  out_ += visible ? caps_.cursorNormal : caps_.cursorInvisible;
  shadow_.cursorVisibility = wanted;
}

// After the last column the terminal either waits to wrap (xterm's deferred
// wrap, terminfo xenl) or has wrapped: no position to rely on.
void FrameWriter::cursorAfterWriting(int row, int lastColumn) {
  shadow_.cursor =
      lastColumn + 1 < size_.columns ? CursorPlace{row, lastColumn + 1} : CursorPlace{};
}

// A blank that the pen already shows is written without changing colours.
// The attribute the cell was written in.
ShownAttribute FrameWriter::put(ShownCell cell) {
  if (!isBlank(cell) || !penShowsBlank(cell.attribute)) setColors(cell.attribute);
  out_ += glyph(cell.character);
  return shadow_.attributes;
}

// The bottom-right cell is written plainly where the terminal defers the wrap
// (xenl, as xterm does) or does not wrap at all; otherwise it needs the
// insert trick of writeLastCell.
void FrameWriter::writeCell(int row, int column, ShownCell cell) {
  if (row == size_.rows - 1 && column == size_.columns - 1 && caps_.autoRightMargin &&
      !caps_.eatNewlineGlitch) {
    writeLastCell(row, column, cell);
    return;
  }
  moveTo(row, column);
  shadowCell(row, column) = ShownCell{cell.character, put(cell)};
  cursorAfterWriting(row, column);
}

void FrameWriter::repeatCell(int row, int column, ShownCell cell, int count) {
  writeCell(row, column, cell);
  const ShownCell written = shadowCell(row, column);
  if (count <= 1) return;
  out_ += caps_.repeatLast(count - 1, 0);
  for (int c = column + 1; c < column + count; ++c) shadowCell(row, c) = written;
  cursorAfterWriting(row, column + count - 1);
  // libvterm (0.1.4, and the terminals built on it) takes a repeat that
  // stops one column short of the edge for one that reached it: its next
  // character wraps. Only an absolute move is sure after it.
  if (column + count == size_.columns - 1) shadow_.cursor = {};
}

void FrameWriter::eraseCells(int row, int column, ShownAttribute attribute, int count) {
  moveTo(row, column);
  if (!penShowsBlank(attribute)) setColors(attribute);
  out_ += caps_.eraseCharacters(count, 0);
  const ShownCell blank{Blank, erasedAttribute(shadow_.attributes)};
  for (int c = column; c < column + count; ++c) shadowCell(row, c) = blank;
}

void FrameWriter::eraseToLineEnd(int row, int column, ShownAttribute attribute) {
  moveTo(row, column);
  if (!penShowsBlank(attribute)) setColors(attribute);
  out_ += caps_.clearToLineEnd;
  const ShownCell blank{Blank, erasedAttribute(shadow_.attributes)};
  for (int c = column; c < size_.columns; ++c) shadowCell(row, c) = blank;
}

void FrameWriter::clearAll(ShownAttribute attribute) {
  if (!penShowsBlank(attribute)) setColors(attribute);
  out_ += caps_.clearScreen;
  const ShownCell blank{Blank, erasedAttribute(shadow_.attributes)};
  std::fill(shadow_.cells.begin(), shadow_.cells.end(), blank);
  shadow_.cursor = {0, 0};
}

void FrameWriter::writePlain(const std::string& text) {
  setColors(DefaultColors);
  out_ += text;
  shadow_.cursor = {};
}

// On a terminal that wraps (and scrolls) as soon as the bottom-right cell
// is written, that cell is written one column to the left and pushed into
// place by inserting its neighbour in front of it. Without a way to insert
// the cell is left as it is.
void FrameWriter::writeLastCell(int row, int column, ShownCell cell) {
  const bool canInsert = !caps_.insertCharacter.empty() ||
                         (!caps_.enterInsertMode.empty() && !caps_.exitInsertMode.empty());
  if (column >= 1 && canInsert) {
    const ShownCell neighbour = shadowCell(row, column - 1).attribute == UnknownColors
                                    ? ShownCell{Blank, cell.attribute}
                                    : shadowCell(row, column - 1);
    moveTo(row, column - 1);
    setColors(cell.attribute);
    out_ += glyph(cell.character);
    shadow_.cursor = {};
    moveTo(row, column - 1);
    setColors(neighbour.attribute);
    if (!caps_.insertCharacter.empty()) {
      out_ += caps_.insertCharacter;
      out_ += glyph(neighbour.character);
    } else {
      out_ += caps_.enterInsertMode;
      out_ += glyph(neighbour.character);
      out_ += caps_.exitInsertMode;
    }
    shadowCell(row, column - 1) = neighbour;
    shadow_.cursor = {row, column};
  }
  shadowCell(row, column) = cell;
}

RowSnapshot FrameWriter::snapshot(int row) const {
  const auto first = shadow_.cells.begin() + static_cast<std::ptrdiff_t>(row) * size_.columns;
  return {std::vector<ShownCell>(first, first + size_.columns), shadow_.cursor, shadow_.attributes,
          out_.size()};
}

void FrameWriter::restore(int row, const RowSnapshot& snapshot) {
  std::copy(snapshot.cells.begin(), snapshot.cells.end(),
            shadow_.cells.begin() + static_cast<std::ptrdiff_t>(row) * size_.columns);
  shadow_.cursor = snapshot.cursor;
  shadow_.attributes = snapshot.attributes;
  out_.resize(snapshot.outputSize);
}

}  // namespace qv
