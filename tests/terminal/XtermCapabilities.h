#pragma once
// xterm's control strings written out, for the renderer's tests: what
// terminfo gives for xterm-256color (and for 8 colours, xterm), without
// terminfo.
#include <string>

#include "terminal/Renderer.h"

namespace qv::testing {

inline std::string csi(int number, char final) { return "\x1b[" + std::to_string(number) + final; }

inline TerminalCapabilities xtermCapabilities(int colors) {
  TerminalCapabilities caps;
  caps.cursorAddress = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  const bool sixteen = colors >= 16;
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
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.insertCharacter = "\x1b[@";
  caps.enterInsertMode = "\x1b[4h";
  caps.exitInsertMode = "\x1b[4l";
  caps.colors = colors;
  caps.autoRightMargin = true;
  caps.eatNewlineGlitch = true;
  return caps;
}

}  // namespace qv::testing
