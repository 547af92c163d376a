#include "terminal/Renderer.h"

#include <algorithm>
#include <array>

#include "terminal/FrameWriter.h"

namespace qv {
namespace {

using Cells = std::vector<ShownCell>;

// The model rows a window shows: all 25, or rows 1-24 in a window of 24.
int shownRows(TerminalSize size) { return std::min(size.rows, ScreenRows); }

// Where the shown area starts on the terminal: centred.
CursorPlace areaOrigin(TerminalSize size) {
  return {(size.rows - shownRows(size)) / 2, (size.columns - ScreenColumns) / 2};
}

ShownAttribute borderColorsOf(const TextScreen& screen) {
  // The border shows as a background, like the cells' own backgrounds: 0-7.
  return static_cast<ShownAttribute>(((screen.currentColors.border % 8u) << 4) | 0x07u);
}

// What every terminal cell should show: the model in the centred area, and
// around it blanks in `borderColors`.
Cells wantedCells(const TextScreen& screen, TerminalSize size, ShownAttribute borderColors) {
  Cells cells(static_cast<std::size_t>(size.rows) * size.columns, ShownCell{Blank, borderColors});
  const CursorPlace origin = areaOrigin(size);
  for (int row = 0; row < shownRows(size); ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const ScreenCell& cell = screen.cells[row][column];
      cells[static_cast<std::size_t>(origin.row + row) * size.columns + origin.column + column] =
          ShownCell{cell.character, cell.cellAttribute};
    }
  }
  return cells;
}

// The notice on blanks in the terminal's own colours, from the top left.
Cells noticeCells(TerminalSize size) {
  Cells cells(static_cast<std::size_t>(size.rows) * size.columns, ShownCell{Blank, DefaultColors});
  const std::vector<std::string> lines = smallTerminalNotice(size);
  for (int row = 0; row < std::min(size.rows, static_cast<int>(lines.size())); ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column)
      cells[static_cast<std::size_t>(row) * size.columns + column] =
          ShownCell{static_cast<std::uint8_t>(lines[row][column]), DefaultColors};
  }
  return cells;
}

Cells wantedFor(const TextScreen& screen, TerminalSize size, ShownAttribute borderColors) {
  return tooSmall(size) ? noticeCells(size) : wantedCells(screen, size, borderColors);
}

// Writes one frame's rows, choosing per row and per run of cells the
// shortest of the ways the terminal offers; the shadow ends up matching the
// wanted cells whichever way is taken.
class RowPainter {
 public:
  RowPainter(FrameWriter& writer, const Cells& wanted, TerminalSize size)
      : w_(writer), wanted_(wanted), size_(size) {}

  void paintAll() {
    for (int row = 0; row < size_.rows; ++row) paintRow(row);
  }

 private:
  const ShownCell& want(int row, int column) const {
    return wanted_[static_cast<std::size_t>(row) * size_.columns + column];
  }
  bool changed(int row, int column) const {
    return !w_.looksSame(w_.shadowCell(row, column), want(row, column));
  }
  int nextChanged(int row, int from, int to) const {
    for (int column = from; column < to; ++column)
      if (changed(row, column)) return column;
    return -1;
  }

  // Plainly, then with the tail blanked by el; the shorter is kept.
  void paintRow(int row) {
    if (nextChanged(row, 0, size_.columns) < 0) return;
    const int tail = erasableTail(row);
    const int first = tail < 0 ? -1 : nextChanged(row, tail, size_.columns);
    const RowSnapshot before = w_.snapshot(row);
    paintSpans(row, 0, size_.columns);
    if (first < 0) return;
    const std::size_t plain = w_.size() - before.outputSize;
    w_.restore(row, before);
    paintSpans(row, 0, first);
    w_.eraseToLineEnd(row, first, want(row, first).attribute);
    if (w_.size() - before.outputSize < plain) return;
    w_.restore(row, before);
    paintSpans(row, 0, size_.columns);
  }

  // Where the row's last stretch of blanks in one background starts, when
  // el can make it; -1 otherwise.
  int erasableTail(int row) const {
    if (!w_.canEraseToLineEnd()) return -1;
    const ShownCell& last = want(row, size_.columns - 1);
    if (!w_.isBlank(last) || !w_.canErase(last.attribute)) return -1;
    int start = size_.columns - 1;
    while (start > 0 && w_.isBlank(want(row, start - 1)) &&
           w_.looksSame(last, want(row, start - 1)))
      --start;
    return start;
  }

  void paintSpans(int row, int from, int to) {
    for (int start = nextChanged(row, from, to); start >= 0;) {
      const int end = spanEnd(row, start, to);
      for (int column = spanBegin(row, from, start); column <= end;)
        column += paintRun(row, column, end);
      start = nextChanged(row, end + 1, to);
    }
  }

  // Where to begin writing a span whose first change is at `start`: a few
  // unchanged cells before it are written over when moving to them and
  // writing them is shorter than moving to `start` (the first blanks of a
  // row after a new line, say).
  int spanBegin(int row, int from, int start) const {
    constexpr int MostCellsBefore = 8;
    const CursorPlace cursor = w_.cursor();
    int best = start;
    std::size_t bestCost = w_.moveBytes(cursor, row, start).size();
    std::size_t rewrite = 0;
    for (int begin = start - 1; begin >= from && start - begin <= MostCellsBefore; --begin) {
      const ShownCell& cell = want(row, begin);
      if (!w_.penWrites(cell)) break;
      rewrite += w_.glyph(cell.character).size();
      const std::size_t cost = w_.moveBytes(cursor, row, begin).size() + rewrite;
      if (cost < bestCost) {
        best = begin;
        bestCost = cost;
      }
    }
    return best;
  }

  // A span runs from a changed cell over the changed cells after it, and
  // over a gap of unchanged ones when writing them over again is no dearer
  // than moving past them (and needs no change of colours).
  int spanEnd(int row, int start, int to) const {
    int end = start;
    for (;;) {
      const int next = nextChanged(row, end + 1, to);
      if (next < 0) return end;
      if (next > end + 1) {
        const ShownCell& pen = want(row, end);
        std::size_t rewrite = 0;
        for (int column = end + 1; column < next; ++column) {
          const ShownCell& gap = want(row, column);
          const bool sameColors = w_.isBlank(gap)
                                      ? w_.looksSame(ShownCell{Blank, pen.attribute}, gap)
                                      : w_.looksSame(ShownCell{gap.character, pen.attribute}, gap);
          if (!sameColors) return end;
          rewrite += w_.glyph(gap.character).size();
        }
        if (rewrite > w_.moveBytes({row, end + 1}, row, next).size()) return end;
      }
      end = next;
    }
  }

  // Writes the cells from `column` that look alike, up to `end`, in one of
  // three ways: one by one, by rep (ASCII glyphs only), or (blanks) by ech.
  // Returns how many.
  int paintRun(int row, int column, int end) {
    const ShownCell& cell = want(row, column);
    int count = 1;
    while (column + count <= end && w_.looksSame(cell, want(row, column + count))) ++count;
    const bool lastCell = row == size_.rows - 1 && column + count == size_.columns;
    const std::size_t glyphBytes = w_.glyph(cell.character).size();
    std::size_t plain = glyphBytes * count;
    std::size_t repeated = plain;
    std::size_t erased = plain;
    if (count > 1 && w_.canRepeat(cell.character) && !(lastCell && w_.lastCellNeedsCare()))
      repeated = glyphBytes + w_.repeatBytes(count - 1);
    if (count > 1 && w_.isBlank(cell) && w_.canErase(cell.attribute) && w_.canEraseCharacters()) {
      erased = w_.eraseBytes(count);
      if (column + count <= end) erased += w_.moveBytes({row, column}, row, column + count).size();
    }
    if (repeated < plain && repeated <= erased) {
      w_.repeatCell(row, column, cell, count);
    } else if (erased < plain) {
      w_.eraseCells(row, column, cell.attribute, count);
    } else {
      for (int c = column; c < column + count; ++c) w_.writeCell(row, c, want(row, c));
    }
    return count;
  }

  FrameWriter& w_;
  const Cells& wanted_;
  TerminalSize size_;
};

// The cells that differ from what the terminal shows.
std::size_t changedCells(const FrameWriter& writer, const Cells& wanted, TerminalSize size) {
  std::size_t count = 0;
  for (int row = 0; row < size.rows; ++row)
    for (int column = 0; column < size.columns; ++column)
      if (!writer.looksSame(writer.shadowCell(row, column),
                            wanted[static_cast<std::size_t>(row) * size.columns + column]))
        ++count;
  return count;
}

// The blank attribute most of the wanted cells could be cleared to.
ShownAttribute commonestBlank(const FrameWriter& writer, const Cells& wanted) {
  std::array<std::size_t, 9> counts{};  // background 0-7, 8 for the default
  std::array<ShownAttribute, 9> attributes{};
  for (const ShownCell& cell : wanted) {
    if (!writer.isBlank(cell) || !writer.canErase(cell.attribute)) continue;
    const std::size_t index = cell.attribute == DefaultColors ? 8 : backgroundOf(cell.attribute);
    if (counts[index]++ == 0) attributes[index] = cell.attribute;
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? DefaultColors : attributes[static_cast<std::size_t>(most - counts.begin())];
}

// Makes the shadow describe a terminal of `size`; after a change of size
// nothing of it is known any more.
void fitShadow(TerminalShadow& shadow, TerminalSize size) {
  if (shadow.size == size &&
      shadow.cells.size() == static_cast<std::size_t>(size.rows) * size.columns)
    return;
  shadow.forget();
  shadow.size = size;
  shadow.cells.assign(static_cast<std::size_t>(size.rows) * size.columns, ShownCell{});
}

// Brings the terminal's cells to `wanted`: row by row, or, when most of it
// changes, after clearing it to the commonest blank, whichever is shorter.
std::string paintCells(const Cells& wanted, TerminalShadow& shadow, const RenderTarget& target) {
  FrameWriter probe(shadow, target);
  const std::size_t total = wanted.size();
  if (target.capabilities.clearScreen.empty() ||
      changedCells(probe, wanted, target.size) * 2 < total) {
    FrameWriter writer(shadow, target);
    RowPainter(writer, wanted, target.size).paintAll();
    return writer.take();
  }
  TerminalShadow cleared = shadow;
  FrameWriter clearing(cleared, target);
  clearing.clearAll(commonestBlank(clearing, wanted));
  RowPainter(clearing, wanted, target.size).paintAll();
  TerminalShadow kept = shadow;
  FrameWriter keeping(kept, target);
  RowPainter(keeping, wanted, target.size).paintAll();
  if (keeping.size() <= clearing.size()) {
    shadow = std::move(kept);
    return keeping.take();
  }
  shadow = std::move(cleared);
  return clearing.take();
}

// The last terminal row with anything on it, -1 for none. A blank shows
// nothing, whatever its colour: the screen's own rows of blanks (row 25
// among them) are no text the prompt could hide.
int lastShowingRow(const FrameWriter& writer, const Cells& cells, TerminalSize size) {
  for (int row = size.rows - 1; row >= 0; --row)
    for (int column = 0; column < size.columns; ++column)
      if (!writer.isBlank(cells[static_cast<std::size_t>(row) * size.columns + column])) return row;
  return -1;
}

// The prompt's place: the start of the row after `row`, scrolling the
// terminal up once when `row` is its last.
void moveBelow(FrameWriter& writer, TerminalShadow& shadow, const RenderTarget& target, int row) {
  const TerminalCapabilities& caps = target.capabilities;
  if (row + 1 < target.size.rows) {
    writer.moveTo(row + 1, 0);
    return;
  }
  writer.moveTo(target.size.rows - 1, 0);
  writer.append(caps.scrollForward.empty() ? std::string(1, '\n') : caps.scrollForward);
  writer.append(caps.carriageReturn.empty() ? std::string(1, '\r') : caps.carriageReturn);
  const CursorVisibility visibility = shadow.cursorVisibility;
  shadow.forget();
  shadow.attributes = DefaultColors;
  shadow.cursor = {target.size.rows - 1, 0};
  shadow.cursorVisibility = visibility;
}

}  // namespace

void TerminalShadow::forget() {
  for (ShownCell& cell : cells) cell = ShownCell{};
  attributes = UnknownColors;
  cursor = {};
  cursorVisibility = CursorVisibility::Unknown;
}

bool tooSmall(TerminalSize size) {
  return size.rows < TextAreaRows || size.columns < ScreenColumns;
}

std::string renderFrame(const TextScreen& screen, bool cursorShown, TerminalShadow& shadow,
                        const RenderTarget& target) {
  fitShadow(shadow, target.size);
  std::string bytes;
  const bool showCursor = cursorShown && !tooSmall(target.size);
  {
    FrameWriter writer(shadow, target);
    // Hide it before drawing, so that it does not run along with the writes.
    if (!showCursor) writer.setCursorVisible(false);
    bytes = writer.take();
  }
  bytes += paintCells(wantedFor(screen, target.size, borderColorsOf(screen)), shadow, target);
  if (showCursor) {
    FrameWriter writer(shadow, target);
    const CursorPlace origin = areaOrigin(target.size);
    const int row = std::min(screen.cursorRow, shownRows(target.size));
    writer.moveTo(origin.row + row - 1, origin.column + screen.cursorColumn - 1);
    writer.setCursorVisible(true);
    bytes += writer.take();
  }
  return bytes;
}

std::string renderFinalFrame(const TextScreen& screen, TerminalShadow& shadow,
                             const RenderTarget& target, Handback how) {
  fitShadow(shadow, target.size);
  const Cells wanted = how == Handback::Cleared
                           ? Cells(static_cast<std::size_t>(target.size.rows) * target.size.columns,
                                   ShownCell{Blank, DefaultColors})
                           : wantedFor(screen, target.size, DefaultColors);
  std::string bytes = paintCells(wanted, shadow, target);
  FrameWriter writer(shadow, target);
  writer.setColors(DefaultColors);
  if (how == Handback::Cleared)
    writer.moveTo(0, 0);
  else
    moveBelow(writer, shadow, target, lastShowingRow(writer, wanted, target.size));
  writer.setCursorVisible(true);
  return bytes + writer.take();
}

std::vector<std::string> smallTerminalNotice(TerminalSize size) {
  // No key is taken behind the notice, so it says how to leave as well; kept
  // short, so that a window of 14x10 still shows all of it.
  const std::string text = "Quorvandelite needs a window of at least " +
                           std::to_string(ScreenColumns) + "x" + std::to_string(TextAreaRows) +
                           "; this one is " + std::to_string(size.columns) + "x" +
                           std::to_string(size.rows) + ". Resize it to go on; Ctrl+C quits.";
  // Never as far as the last column, so that no line can wrap or scroll.
  const std::size_t width = size.columns > 1 ? static_cast<std::size_t>(size.columns - 1) : 0;
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    if (word.size() > width) word.resize(width);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace qv
