#pragma once
// The renderer: from the screen model and a mirror of what the terminal shows
// to the bytes that bring the terminal up to date. Pure: it knows the
// terminal only through the strings and the parameter functions it is handed
// (the real terminal fills them from terminfo, tests write xterm's out), and
// it calls no terminal library.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/TextScreen.h"

namespace qv {

// A control string with parameters, as a function that fills them in; an
// empty function when the terminal has no such string.
using ParameterizedString = std::function<std::string(int first, int second)>;

// The terminal's control strings and properties that the renderer uses, as
// terminfo names them. An empty string means "not available".
struct TerminalCapabilities {
  ParameterizedString cursorAddress;  // cup: row, column, both 0-based
  ParameterizedString setForeground;  // setaf: colour
  ParameterizedString setBackground;  // setab: colour
  std::string exitAttributes;         // sgr0
  std::string bold;                   // bold
  std::string blink;             // blink
  std::string cursorInvisible;   // civis
  std::string cursorNormal;      // cnorm
  std::string clearScreen;       // clear
  std::string insertCharacter;   // ich1
  std::string enterInsertMode;   // smir
  std::string exitInsertMode;    // rmir
  int colors = 8;                // colors
  bool autoRightMargin = true;   // am
  bool eatNewlineGlitch = true;  // xenl: the wrap waits for the next character
};

struct TerminalSize {
  int rows = ScreenRows;
  int columns = ScreenColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The colours a terminal cell is shown in: a PC cell attribute 0-255, the
// terminal's own default colours, or not known.
using ShownAttribute = std::uint16_t;
constexpr ShownAttribute DefaultColors = 0x100;
constexpr ShownAttribute UnknownColors = 0xFFFF;

struct ShownCell {
  std::uint8_t character = Blank;
  ShownAttribute attribute = UnknownColors;  // unknown: must be written
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct CursorPlace {
  int row = -1;  // 0-based terminal cell; -1 when not known
  int column = -1;
  bool known() const { return row >= 0; }
  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};

enum class CursorVisibility : std::uint8_t { Unknown, Hidden, Shown };

// What the terminal is believed to show. Anything unknown is written on the
// next frame, so forgetting is always safe.
struct TerminalShadow {
  TerminalSize size{0, 0};
  std::vector<ShownCell> cells;               // size.rows x size.columns, row by row
  ShownAttribute attributes = UnknownColors;  // the terminal's current SGR state
  CursorPlace cursor;
  CursorVisibility cursorVisibility = CursorVisibility::Unknown;
  bool noticeShown = false;  // the "too small" notice instead of the model

  // Forget everything: the next frame repaints the whole terminal.
  void forget();
};

struct RenderTarget {
  TerminalSize size;
  const TerminalCapabilities& capabilities;
  bool utf8 = true;
};

// The bytes that make the terminal show the model (and the cursor at the
// model's cursor when `cursorShown`); updates the shadow to match.
std::string renderFrame(const TextScreen& screen, bool cursorShown, TerminalShadow& shadow,
                        const RenderTarget& target);

// The last frame: the model as it stands, the border back in the terminal's
// default colours, the attributes reset and the cursor shown at the model's
// cursor, so that the shell prompt continues where the program stopped.
std::string renderFinalFrame(const TextScreen& screen, TerminalShadow& shadow,
                             const RenderTarget& target);

// The one-line notice shown instead of the model on a terminal too small.
std::string smallTerminalNotice(TerminalSize size);

}  // namespace qv
