// The whole line input on the headless terminal with arbitrary keys: prompts,
// echoes, erases and the break, from any cursor position.
//
// Input: bytes 0 and 1 give the starting row and column, byte 2 the length of
// the prompt. Each further byte is one key; a 0 takes the next byte as the
// scan code of a key without a character, and 0 followed by 0 is Ctrl+Break.
// Lines are read one after another until the keys run out.
#include <cstddef>
#include <cstdint>

#include "calculator/NumericInput.h"
#include "fuzz/FuzzCheck.h"
#include "screen/BreakFlag.h"
#include "screen/HeadlessTerminal.h"

namespace {

void checkScreen(const qv::TextScreen& screen) {
  qv::require(screen.cursorRow >= 1 && screen.cursorRow <= qv::ScreenRows, "cursor row in 1-25");
  qv::require(screen.cursorColumn >= 1 && screen.cursorColumn <= qv::ScreenColumns,
              "cursor column in 1-80");
  qv::require(
      !screen.scrollPending || (screen.cursorRow == qv::TextAreaRows && screen.cursorColumn == 1),
      "a pending scroll leaves the cursor at row 24, column 1");
}

// The headless terminal, with the screen checked every time it is shown,
// that is before every wait for a key.
class CheckingTerminal final : public qv::Terminal {
 public:
  explicit CheckingTerminal(qv::HeadlessTerminal& inner) : inner_(inner) {}

  void present(const qv::TextScreen& screen, bool cursorShown) override {
    checkScreen(screen);
    inner_.present(screen, cursorShown);
  }
  void waitForKeys(qv::KeyQueue& keys, qv::WaitMode mode,
                   std::chrono::milliseconds timeout) override {
    inner_.waitForKeys(keys, mode, timeout);
  }
  void discardInput() override { inner_.discardInput(); }
  void beep() override { inner_.beep(); }
  qv::LocalTime localTime() override { return inner_.localTime(); }

 private:
  qv::HeadlessTerminal& inner_;
};

void checkLine(const qv::InputLine& line) {
  qv::require(line.length >= 0 && line.length <= qv::MaxInputLength, "line length in 0-255");
  qv::require(line.readPosition >= 0 && line.readPosition <= line.length,
              "read position within the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  qv::BreakFlag::take();  // a break left over from the previous input

  qv::HeadlessTerminal script;
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] != 0) {
      script.press(qv::characterKey(data[i]));
    } else if (i + 1 < size) {
      const std::uint8_t scanCode = data[++i];
      if (scanCode == 0)
        script.pressBreak();
      else
        script.press(qv::scanKey(scanCode));
    }
  }

  CheckingTerminal terminal(script);
  qv::Console console(terminal);
  console.screen.cursorRow = data[0] % qv::ScreenRows + 1;
  console.screen.cursorColumn = data[1] % qv::ScreenColumns + 1;
  const qv::Text prompt(data[2] % 100, 'P');
  qv::InputLine line;

  try {
    for (;;) {
      qv::readNumber(console, line, prompt);
      checkScreen(console.screen);
      checkLine(line);
      qv::require(!console.cursorShown, "the cursor is hidden after Enter");
    }
  } catch (const qv::ScriptExhausted&) {
  } catch (const qv::ProgramEnd&) {
    qv::require(!qv::BreakFlag::isRaised(), "the break was acted on");
  }
  checkScreen(console.screen);
  checkLine(line);
  qv::require(!console.cursorShown, "the cursor is hidden on the way out");
  return 0;
}
