/*
 * Fills TerminalCapabilities by hand with functions that build parameterised strings and with
 * fixed strings for the rest. Positions come in counted from 0 and go out counted from 1, while
 * step counts go out unchanged. The bare set is cut from the full one, so the strings they share
 * cannot drift apart.
 */
#pragma once
// xterm's control strings written out, for the renderer's tests: what
// terminfo gives for xterm-256color (and, with 8 colours, for xterm),
// without terminfo.
#include <string>

#include "terminal/Renderer.h"

namespace qv::testing {

inline std::string csi(int number, char final) { return "\x1b[" + std::to_string(number) + final; }

inline TerminalCapabilities xtermCapabilities(int colors) {
  TerminalCapabilities caps;
  // Row 2, column 4 becomes ESC [3;5H.
  caps.cursorAddress = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  caps.columnAddress = [](int column, int) { return csi(column + 1, 'G'); };
  caps.rowAddress = [](int row, int) { return csi(row + 1, 'd'); };
  // Terminals read a count of 0 as 1, so a caller with nothing to move, erase or repeat must send
  // nothing.
  caps.cursorRight = [](int n, int) { return csi(n, 'C'); };
  caps.cursorLeft = [](int n, int) { return csi(n, 'D'); };
  caps.cursorUp = [](int n, int) { return csi(n, 'A'); };
  caps.cursorDown = [](int n, int) { return csi(n, 'B'); };
  caps.eraseCharacters = [](int n, int) { return csi(n, 'X'); };
  caps.repeatLast = [](int n, int) { return csi(n, 'b'); };
  const bool sixteen = colors >= 16;
  // Colour 12 gives 94 with sixteen colours. With fewer, callers must keep to 0 to 7: 9 would give
  // 39, the default foreground. The flag is captured by value because the function outlives this
  // call.
  caps.setForeground = [sixteen](int color, int) {
    if (color < 8 || !sixteen) return csi(30 + color, 'm');
    return csi(90 + color - 8, 'm');
  };
  caps.setBackground = [sixteen](int color, int) {
    if (color < 8 || !sixteen) return csi(40 + color, 'm');
    return csi(100 + color - 8, 'm');
  };
  caps.exitAttributes = "\x1b(B\x1b[m";
  caps.bold = "\x1b[1m";
  caps.blink = "\x1b[5m";
  caps.cursorInvisible = "\x1b[?25l";
  caps.cursorNormal = "\x1b[?12l\x1b[?25h";
  // Homes first, because 2J clears without moving the cursor.
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.clearToLineEnd = "\x1b[K";
  caps.cursorHome = "\x1b[H";
  caps.carriageReturn = "\r";
  // Split in two because E is a hex digit and would otherwise be read as part of the \x1b escape.
  caps.newLine =
      "\x1b"
      "E";
  caps.cursorLeftOne = "\b";
  caps.tabForward = "\t";
  caps.tabWidth = 8;
  caps.scrollForward = "\n";
  caps.insertCharacter = "\x1b[@";
  caps.enterInsertMode = "\x1b[4h";
  caps.exitInsertMode = "\x1b[4l";
  caps.colors = colors;
  // These three flags match MiniTerminal's default deferredWrap and backColorErase; a test that
  // changes one side must change the other.
  caps.autoRightMargin = true;
  caps.eatNewlineGlitch = true;
  caps.backColorErase = true;
  return caps;
}

// The strings a bare terminal has: cursor addressing, colours and sgr0,
// nothing that erases, repeats or moves by a step.
inline TerminalCapabilities bareCapabilities(int colors) {
  TerminalCapabilities full = xtermCapabilities(colors);
  // Whatever is not copied below, the margin and erase flags included, keeps the struct's own
  // default.
  TerminalCapabilities caps;
  caps.cursorAddress = full.cursorAddress;
  caps.setForeground = full.setForeground;
  caps.setBackground = full.setBackground;
  caps.exitAttributes = full.exitAttributes;
  caps.bold = full.bold;
  caps.blink = full.blink;
  caps.cursorInvisible = full.cursorInvisible;
  caps.cursorNormal = full.cursorNormal;
  caps.colors = colors;
  return caps;
}

}  // namespace qv::testing
