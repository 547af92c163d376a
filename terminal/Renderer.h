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
// terminfo names them. An empty string or function means "not available";
// the renderer then does without (every frame can be made of cup, text and
// sgr0 alone).
struct TerminalCapabilities {
  ParameterizedString cursorAddress;    // cup: row, column, both 0-based
  ParameterizedString columnAddress;    // hpa: column
  ParameterizedString rowAddress;       // vpa: row
  ParameterizedString cursorRight;      // cuf: columns
  ParameterizedString cursorLeft;       // cub: columns
  ParameterizedString cursorUp;         // cuu: rows
  ParameterizedString cursorDown;       // cud: rows
  ParameterizedString eraseCharacters;  // ech: cells, the cursor stays
  // From rep, where rep writes its character and then repeats it: what
  // repeats the character just written `first` more times (xterm's REP).
  // Used after ASCII characters only: not every terminal with rep repeats
  // a UTF-8 glyph.
  ParameterizedString repeatLast;
  ParameterizedString setForeground;  // setaf: colour
  ParameterizedString setBackground;  // setab: colour
  std::string exitAttributes;         // sgr0
  std::string bold;                   // bold
  std::string blink;                  // blink
  std::string cursorInvisible;        // civis
  std::string cursorNormal;           // cnorm
  std::string clearScreen;            // clear: also homes the cursor
  std::string clearToLineEnd;         // el
  std::string cursorHome;             // home
  std::string carriageReturn;         // cr
  std::string newLine;                // nel: to the start of the next row
  std::string cursorLeftOne;          // cub1
  // ht, and it: the tab stops stand every tabWidth columns (0: no tabs);
  // empty where the line expands tabs into blanks.
  std::string tabForward;
  int tabWidth = 0;
  std::string scrollForward;     // ind: at the bottom row, scrolls up one
  std::string insertCharacter;   // ich1
  std::string enterInsertMode;   // smir
  std::string exitInsertMode;    // rmir
  int colors = 8;                // colors
  bool autoRightMargin = true;   // am
  bool eatNewlineGlitch = true;  // xenl: the wrap waits for the next character
  bool backColorErase = false;   // bce: an erase leaves the pen's background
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

  // Forget everything: the next frame repaints the whole terminal.
  void forget();
};

struct RenderTarget {
  TerminalSize size;
  const TerminalCapabilities& capabilities;
  bool utf8 = true;
};

// Whether a window of `size` is too small for the screen. The calculator
// never puts a character on row 25 (it holds only blanks in the screen's
// colours), so 80 columns by 24 rows show all there is.
bool tooSmall(TerminalSize size);

// The bytes that make the terminal show the model (and the cursor at the
// model's cursor when `cursorShown`); updates the shadow to match. On a
// window too small, only the notice.
std::string renderFrame(const TextScreen& screen, bool cursorShown, TerminalShadow& shadow,
                        const RenderTarget& target);

// How the terminal is handed back at the end.
enum class Handback : std::uint8_t {
  // The last screen stays, the border goes back to the terminal's colours,
  // and the cursor is shown at the start of the row below the last row that
  // shows any character (scrolling once when that is the bottom row), so
  // the shell's prompt never writes over what the screen shows.
  BelowTheScreen,
  // The whole terminal cleared in its own default colours, the cursor home.
  Cleared,
};

// The last frame: the attributes reset, the cursor shown where `how` says.
std::string renderFinalFrame(const TextScreen& screen, TerminalShadow& shadow,
                             const RenderTarget& target, Handback how);

// The notice shown instead of the model in a window too small, in lines
// that fit its width (broken between words; a word longer than the width
// is shortened).
std::vector<std::string> smallTerminalNotice(TerminalSize size);

}  // namespace qv
