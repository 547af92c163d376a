// The renderer on arbitrary screens and terminals: whatever it chooses to
// send (erases, repeats, tabs, short moves, a clear), the tiny terminal of
// the tests must end up showing the model, cell for cell, after every frame.
//
// Input: byte 0 picks the terminal (bits: 0 no back-colour erase, 1 no rep,
// 2 no ech or el, 3 no tabs, 4 wraps at once, 5 ASCII, 6 eight colours,
// 7 a window of 24 rows). Then records of five bytes: row, column, code,
// attribute, length of a run. A row of 250 or more ends a frame instead
// (251 with the cursor shown, 252 after forgetting the shadow).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "terminal/Renderer.h"
#include "tests/terminal/MiniTerminal.h"
#include "tests/terminal/ShownModel.h"
#include "tests/terminal/XtermCapabilities.h"

namespace {

qv::TerminalCapabilities capabilitiesFor(std::uint8_t bits) {
  qv::TerminalCapabilities caps = qv::testing::xtermCapabilities(bits & 64 ? 8 : 256);
  if (bits & 1) caps.backColorErase = false;
  if (bits & 2) caps.repeatLast = {};
  if (bits & 4) {
    caps.eraseCharacters = {};
    caps.clearToLineEnd.clear();
  }
  if (bits & 8) caps.tabForward.clear();
  if (bits & 16) caps.eatNewlineGlitch = false;
  return caps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const qv::TerminalCapabilities caps = capabilitiesFor(data[0]);
  const bool utf8 = (data[0] & 32) == 0;
  const qv::TerminalSize window{data[0] & 128 ? 24 : 25, 80};
  qv::testing::MiniTerminal term(window.rows, window.columns, caps.eatNewlineGlitch,
                                 caps.backColorErase);
  qv::TextScreen screen;
  qv::TerminalShadow shadow;
  for (std::size_t i = 1; i + 5 <= size; i += 5) {
    const std::uint8_t* record = data + i;
    if (record[0] >= 250) {
      if (record[0] == 252) shadow.forget();
      screen.cursorRow = 1 + record[1] % qv::ScreenRows;
      screen.cursorColumn = 1 + record[2] % qv::ScreenColumns;
      screen.currentColors.border = record[3] % 16;
      term.feed(qv::renderFrame(screen, record[0] == 251, shadow, {window, caps, utf8}));
      const qv::ShownAttribute border =
          static_cast<qv::ShownAttribute>(((screen.currentColors.border % 8u) << 4) | 0x07u);
      qv::require(qv::testing::shownDifference(term, screen, window, border, caps, utf8).empty(),
                  "the terminal shows the model");
      qv::require(term.scrolls() == 0, "the terminal never scrolls");
      continue;
    }
    const int row = 1 + record[0] % qv::ScreenRows;
    const int column = 1 + record[1] % qv::ScreenColumns;
    const int length = 1 + record[4] % (qv::ScreenColumns - column + 1);
    for (int c = column; c < column + length; ++c) screen.at(row, c) = {record[2], record[3]};
  }
  return 0;
}
