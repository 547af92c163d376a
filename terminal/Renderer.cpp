#include "terminal/Renderer.h"

#include <algorithm>

#include "terminal/CodePage437.h"

namespace qv {
namespace {

// PC colour 1 is blue, terminal colour 1 is red: bits 0 and 2 trade places.
constexpr int terminalColorOf(int pcColor) {
  return (pcColor & 2) | ((pcColor & 1) << 2) | ((pcColor & 4) >> 2);
}
static_assert(terminalColorOf(1) == 4 && terminalColorOf(4) == 1 && terminalColorOf(3) == 6);

// Unchanged cells between two changed ones are written over again when the
// gap is shorter than a cursor move would be.
constexpr int MaxBridgedCells = 3;

// The SGR parts of one PC attribute on a given terminal.
struct Rendition {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
};

Rendition renditionOf(ShownAttribute attribute, const TerminalCapabilities& caps) {
  const auto pc = static_cast<std::uint8_t>(attribute);
  const int foreground = foregroundOf(pc);
  const bool bright = foreground >= 8;
  Rendition r;
  r.foreground = terminalColorOf(foreground & 7);
  if (caps.colors >= 16)
    r.foreground += bright ? 8 : 0;
  else
    r.bold = bright && !caps.bold.empty();
  r.background = terminalColorOf(backgroundOf(pc));
  r.blink = blinksIn(pc) && !caps.blink.empty();
  return r;
}

std::string glyphOf(std::uint8_t code, bool utf8) {
  if (code == 0) return " ";
  if (utf8) return std::string(utf8Glyph(code));
  return std::string(1, asciiGlyph(code));
}

bool tooSmall(TerminalSize size) { return size.rows < ScreenRows || size.columns < ScreenColumns; }

// Where the 80 x 25 area starts on the terminal: centred.
CursorPlace areaOrigin(TerminalSize size) {
  return {(size.rows - ScreenRows) / 2, (size.columns - ScreenColumns) / 2};
}

// What every terminal cell should show: the model in the centred area, and
// around it blanks in `borderColors`.
std::vector<ShownCell> wantedCells(const TextScreen& screen, TerminalSize size,
                                   ShownAttribute borderColors) {
  std::vector<ShownCell> cells(static_cast<std::size_t>(size.rows) * size.columns,
                               ShownCell{32, borderColors});
  const CursorPlace origin = areaOrigin(size);
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const ScreenCell& cell = screen.cells[row][column];
      cells[static_cast<std::size_t>(origin.row + row) * size.columns + origin.column + column] =
          ShownCell{cell.character, cell.cellAttribute};
    }
  }
  return cells;
}

ShownAttribute borderColorsOf(const TextScreen& screen) {
  // The border shows as a background, like the cells' own backgrounds: 0-7.
  return static_cast<ShownAttribute>(((screen.currentColors.border % 8u) << 4) | 0x07u);
}

// Writes into one frame's bytes and keeps the shadow in step with them.
class FrameWriter {
 public:
  FrameWriter(TerminalShadow& shadow, const RenderTarget& target)
      : shadow_(shadow), caps_(target.capabilities), utf8_(target.utf8), size_(target.size) {}

  std::string take() { return std::move(out_); }

  void moveTo(int row, int column) {
    if (shadow_.cursor == CursorPlace{row, column}) return;
    out_ += caps_.cursorAddress(row, column);
    shadow_.cursor = {row, column};
  }

  void setColors(ShownAttribute wanted) {
    ShownAttribute& current = shadow_.attributes;
    if (wanted == current) return;
    if (caps_.exitAttributes.empty()) {
      // Nothing can be switched off again, so nothing is switched on.
      current = wanted;
      return;
    }
    if (wanted == DefaultColors) {
      out_ += caps_.exitAttributes;
      current = DefaultColors;
      return;
    }
    const Rendition to = renditionOf(wanted, caps_);
    bool fromScratch = current == UnknownColors || current == DefaultColors;
    Rendition from;
    if (!fromScratch) {
      from = renditionOf(current, caps_);
      // Bold and blink are switched off only by resetting everything.
      fromScratch = (from.bold && !to.bold) || (from.blink && !to.blink);
    }
    if (fromScratch && current != DefaultColors) out_ += caps_.exitAttributes;
    if (caps_.setForeground && (fromScratch || from.foreground != to.foreground))
      out_ += caps_.setForeground(to.foreground, 0);
    if (caps_.setBackground && (fromScratch || from.background != to.background))
      out_ += caps_.setBackground(to.background, 0);
    if (to.bold && (fromScratch || !from.bold)) out_ += caps_.bold;
    if (to.blink && (fromScratch || !from.blink)) out_ += caps_.blink;
    current = wanted;
  }

  void setCursorVisible(bool visible) {
    const CursorVisibility wanted = visible ? CursorVisibility::Shown : CursorVisibility::Hidden;
    if (shadow_.cursorVisibility == wanted) return;
    out_ += visible ? caps_.cursorNormal : caps_.cursorInvisible;
    shadow_.cursorVisibility = wanted;
  }

  // Writes the cell at (row, column), moving there first when needed. The
  // bottom-right cell is written plainly where the terminal defers the wrap
  // (xenl, as xterm does) or does not wrap at all; otherwise it needs the
  // insert trick of writeLastCell.
  void writeCell(int row, int column, ShownCell cell) {
    if (row == size_.rows - 1 && column == size_.columns - 1 && caps_.autoRightMargin &&
        !caps_.eatNewlineGlitch) {
      writeLastCell(row, column, cell);
      return;
    }
    moveTo(row, column);
    put(cell);
    shadowCell(row, column) = cell;
    // After the last column the terminal either waits to wrap (xterm's
    // deferred wrap, terminfo xenl) or has wrapped: no position to rely on.
    shadow_.cursor = column + 1 < size_.columns ? CursorPlace{row, column + 1} : CursorPlace{};
  }

  // Text at the cursor in the terminal's default colours (the notice).
  void writePlain(const std::string& text) {
    setColors(DefaultColors);
    out_ += text;
    shadow_.cursor = {};
  }

  void append(const std::string& bytes) { out_ += bytes; }

  ShownCell& shadowCell(int row, int column) {
    return shadow_.cells[static_cast<std::size_t>(row) * size_.columns + column];
  }

 private:
  void put(ShownCell cell) {
    setColors(cell.attribute);
    out_ += glyphOf(cell.character, utf8_);
  }

  // On a terminal that wraps (and scrolls) as soon as the bottom-right cell
  // is written, that cell is written one column to the left and pushed into
  // place by inserting its neighbour in front of it. Without a way to insert
  // the cell is left as it is.
  void writeLastCell(int row, int column, ShownCell cell) {
    const bool canInsert = !caps_.insertCharacter.empty() ||
                           (!caps_.enterInsertMode.empty() && !caps_.exitInsertMode.empty());
    if (column >= 1 && canInsert) {
      const ShownCell neighbour = shadowCell(row, column - 1).attribute == UnknownColors
                                      ? ShownCell{32, cell.attribute}
                                      : shadowCell(row, column - 1);
      moveTo(row, column - 1);
      put(cell);
      shadow_.cursor = {};
      moveTo(row, column - 1);
      if (!caps_.insertCharacter.empty()) {
        out_ += caps_.insertCharacter;
        put(neighbour);
      } else {
        setColors(neighbour.attribute);
        out_ += caps_.enterInsertMode;
        out_ += glyphOf(neighbour.character, utf8_);
        out_ += caps_.exitInsertMode;
      }
      shadowCell(row, column - 1) = neighbour;
      shadow_.cursor = {row, column};
    }
    shadowCell(row, column) = cell;
  }

  TerminalShadow& shadow_;
  const TerminalCapabilities& caps_;
  bool utf8_;
  TerminalSize size_;
  std::string out_;
};

// The end of the run of cells to write from `start`: it takes in short gaps
// of unchanged cells in the same colours as the cell before them.
int runEnd(const std::vector<ShownCell>& wanted, FrameWriter& writer, int row, int start,
           int columns) {
  auto changed = [&](int column) {
    return writer.shadowCell(row, column) !=
           wanted[static_cast<std::size_t>(row) * columns + column];
  };
  int end = start;  // last changed column of the run
  int column = start + 1;
  while (column < columns) {
    if (changed(column)) {
      end = column++;
      continue;
    }
    int gapEnd = column;
    const ShownAttribute before = wanted[static_cast<std::size_t>(row) * columns + end].attribute;
    while (gapEnd < columns && !changed(gapEnd) && gapEnd - column < MaxBridgedCells &&
           wanted[static_cast<std::size_t>(row) * columns + gapEnd].attribute == before)
      ++gapEnd;
    if (gapEnd < columns && changed(gapEnd) && gapEnd - column <= MaxBridgedCells) {
      column = gapEnd;
      continue;
    }
    break;
  }
  return end;
}

void writeChangedCells(const std::vector<ShownCell>& wanted, FrameWriter& writer,
                       TerminalSize size) {
  for (int row = 0; row < size.rows; ++row) {
    int column = 0;
    while (column < size.columns) {
      const ShownCell& cell = wanted[static_cast<std::size_t>(row) * size.columns + column];
      if (writer.shadowCell(row, column) == cell) {
        ++column;
        continue;
      }
      const int end = runEnd(wanted, writer, row, column, size.columns);
      for (int c = column; c <= end; ++c)
        writer.writeCell(row, c, wanted[static_cast<std::size_t>(row) * size.columns + c]);
      column = end + 1;
    }
  }
}

// Makes the shadow describe a terminal of `size` showing cells; after a
// change of size or the notice nothing of it is known any more.
void fitShadow(TerminalShadow& shadow, TerminalSize size) {
  if (shadow.size == size && !shadow.noticeShown &&
      shadow.cells.size() == static_cast<std::size_t>(size.rows) * size.columns)
    return;
  shadow.forget();
  shadow.size = size;
  shadow.cells.assign(static_cast<std::size_t>(size.rows) * size.columns, ShownCell{});
}

std::string renderNotice(TerminalShadow& shadow, const RenderTarget& target) {
  FrameWriter writer(shadow, target);
  writer.setCursorVisible(false);
  if (shadow.noticeShown && shadow.size == target.size) return writer.take();
  writer.setColors(DefaultColors);
  writer.append(target.capabilities.clearScreen);
  shadow.cursor = {};
  writer.moveTo(0, 0);
  std::string notice = smallTerminalNotice(target.size);
  // Never as far as the last column, so that it cannot wrap or scroll.
  if (static_cast<int>(notice.size()) >= target.size.columns)
    notice.resize(static_cast<std::size_t>(std::max(target.size.columns - 1, 0)));
  writer.writePlain(notice);
  shadow.cells.clear();
  shadow.size = target.size;
  shadow.noticeShown = true;
  return writer.take();
}

std::string renderCells(const TextScreen& screen, TerminalShadow& shadow,
                        const RenderTarget& target, ShownAttribute borderColors, bool cursorShown) {
  fitShadow(shadow, target.size);
  FrameWriter writer(shadow, target);
  // Hide it before drawing, so that it does not run along with the writes.
  if (!cursorShown) writer.setCursorVisible(false);
  writeChangedCells(wantedCells(screen, target.size, borderColors), writer, target.size);
  if (cursorShown) {
    const CursorPlace origin = areaOrigin(target.size);
    writer.moveTo(origin.row + screen.cursorRow - 1, origin.column + screen.cursorColumn - 1);
    writer.setCursorVisible(true);
  }
  return writer.take();
}

}  // namespace

void TerminalShadow::forget() {
  for (ShownCell& cell : cells) cell = ShownCell{};
  attributes = UnknownColors;
  cursor = {};
  cursorVisibility = CursorVisibility::Unknown;
  noticeShown = false;
}

std::string renderFrame(const TextScreen& screen, bool cursorShown, TerminalShadow& shadow,
                        const RenderTarget& target) {
  if (tooSmall(target.size)) return renderNotice(shadow, target);
  return renderCells(screen, shadow, target, borderColorsOf(screen), cursorShown);
}

std::string renderFinalFrame(const TextScreen& screen, TerminalShadow& shadow,
                             const RenderTarget& target) {
  std::string bytes;
  if (tooSmall(target.size)) {
    bytes = renderNotice(shadow, target);
    FrameWriter writer(shadow, target);
    // The prompt goes below the notice.
    writer.moveTo(std::min(1, target.size.rows - 1), 0);
    writer.setCursorVisible(true);
    return bytes + writer.take();
  }
  bytes = renderCells(screen, shadow, target, DefaultColors, true);
  FrameWriter writer(shadow, target);
  writer.setColors(DefaultColors);
  return bytes + writer.take();
}

std::string smallTerminalNotice(TerminalSize size) {
  return "Quorvandelite needs a terminal of 80x25; this one is " + std::to_string(size.columns) +
         "x" + std::to_string(size.rows) + ".";
}

}  // namespace qv
