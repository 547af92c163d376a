#include "calculator/NumericInput.h"

#include "keyboard/ScanCodes.h"
#include "screen/TextScreen.h"

namespace qv {
namespace {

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
      eraseEcho(console.screen);
    } else if (key.code == ControlCode::Escape) {
      for (; line.length > 0; --line.length) eraseEcho(console.screen);
    } else if (line.length < MaxInputLength) {
      // A key without a character is stored, and shown, as code 0.
      line.characters[static_cast<std::size_t>(line.length++)] = key.code;
      echoCode(console.screen, key.code);
      if (key.code == ControlCode::Bell) console.terminal.beep();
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
