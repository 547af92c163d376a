#include "numbers/NumericInput.h"

#include "screen/ScanCodes.h"
#include "screen/TextScreen.h"

namespace qv {
namespace {

constexpr int TabWidth = 8;

// The terminal shows the cursor only while a line is typed; leaving by an
// exception (the break, the end of input) hides it as well.
class CursorShownWhileTyping {
 public:
  explicit CursorShownWhileTyping(Console& console) : console_(console) {
    console_.cursorShown = true;
  }
  ~CursorShownWhileTyping() { console_.cursorShown = false; }
  CursorShownWhileTyping(const CursorShownWhileTyping&) = delete;
  CursorShownWhileTyping& operator=(const CursorShownWhileTyping&) = delete;

 private:
  Console& console_;
};

// Cursor moves of the echo. Like a written character, each first carries out
// a scroll that waits from an echo into column 80 of row 24.
void moveLeft(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    --screen.cursorRow;
    screen.cursorColumn = ScreenColumns;
  }
}

void moveRight(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorColumn < ScreenColumns) {
    ++screen.cursorColumn;
  } else if (screen.cursorRow < TextAreaRows) {
    ++screen.cursorRow;
    screen.cursorColumn = 1;
  }
}

void moveUp(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorRow > 1) --screen.cursorRow;
}

void moveDown(TextScreen& screen) {
  settlePendingScroll(screen);
  if (screen.cursorRow < TextAreaRows) ++screen.cursorRow;
}

void moveHome(TextScreen& screen) {
  settlePendingScroll(screen);
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
}

void writeTab(TextScreen& screen) {
  settlePendingScroll(screen);
  const int blanks = TabWidth - (screen.cursorColumn - 1) % TabWidth;
  for (int i = 0; i < blanks; ++i) writeCharacter(screen, Blank, i + 1 < blanks);
}

// Takes back the echo of one character: left, a blank, left again. Only one
// column is blanked, whatever the echo did.
void eraseStep(TextScreen& screen) {
  moveLeft(screen);
  writeCharacter(screen, Blank, false);
  moveLeft(screen);
}

void echo(Console& console, std::uint8_t code) {
  TextScreen& screen = console.screen;
  switch (code) {
    case ControlCode::Bell:
      settlePendingScroll(screen);
      console.terminal.beep();
      return;
    case ControlCode::Tab: writeTab(screen); return;
    case ControlCode::LineFeed: endLine(screen); return;
    case ControlCode::Home: moveHome(screen); return;
    case ControlCode::FormFeed:
      settlePendingScroll(screen);
      clearScreen(screen);
      return;
    case ControlCode::CursorRight: moveRight(screen); return;
    case ControlCode::CursorLeft: moveLeft(screen); return;
    case ControlCode::CursorUp: moveUp(screen); return;
    case ControlCode::CursorDown: moveDown(screen); return;
    default:
      // Every other code, 0 included, leaves its cell.
      writeCharacter(screen, code, false);
  }
}

bool erasesLastCharacter(Key key) {
  return key.code == ControlCode::Backspace || key == pcKey(PcKey::Left);
}

}  // namespace

void editLine(Console& console, InputLine& line) {
  const CursorShownWhileTyping cursor(console);
  line.length = 0;
  for (;;) {
    const Key key = waitForKey(console);
    if (key.code == ControlCode::Enter) return;
    if (erasesLastCharacter(key)) {
      if (line.length == 0) continue;
      --line.length;
      eraseStep(console.screen);
    } else if (key.code == ControlCode::Escape) {
      for (; line.length > 0; --line.length) eraseStep(console.screen);
    } else if (line.length < MaxInputLength) {
      // A key without a character is stored, and shown, as code 0.
      line.characters[static_cast<std::size_t>(line.length++)] = key.code;
      echo(console, key.code);
    }
  }
}

Number readNumber(Console& console, InputLine& line, const Text& prompt) {
  // Neither the line-fit rule nor a break check: the prompt is echoed like
  // typed text.
  writeCharacters(console.screen, prompt + "? ");
  line = InputLine{};
  editLine(console, line);
  endLine(console.screen);
  line.readPosition = 0;
  return Number(parseNumber(line));
}

}  // namespace qv
