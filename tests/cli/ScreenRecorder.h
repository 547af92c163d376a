#pragma once
// The full-screen calculator on the headless terminal with a key script,
// keeping a copy of the screen as it stood at each key the program took, so
// that a test can read every page of the schedule and the totals.
#include <string>
#include <vector>

#include "calculator/Calculator.h"
#include "screen/BreakFlag.h"
#include "screen/HeadlessTerminal.h"

namespace qv::testing {

// A screen's rows without their trailing blanks, the empty ones at the end
// dropped.
inline std::vector<std::string> screenLines(const TextScreen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= ScreenRows; ++row) {
    std::string text = rowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class RecordingTerminal final : public Terminal {
 public:
  HeadlessTerminal& script() { return inner_; }
  // The screen at each key taken, in order.
  const std::vector<std::vector<std::string>>& screensAtKeys() const { return atKeys_; }

  void present(const TextScreen& screen, bool cursorShown) override {
    presented_ = &screen;
    inner_.present(screen, cursorShown);
  }
  void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) override {
    const std::size_t before = keys.size();
    const std::vector<std::string> shown =
        presented_ ? screenLines(*presented_) : std::vector<std::string>{};
    inner_.waitForKeys(keys, mode, timeout);
    for (std::size_t i = before; i < keys.size(); ++i) atKeys_.push_back(shown);
  }
  void discardInput() override { inner_.discardInput(); }
  void beep() override { inner_.beep(); }
  LocalTime localTime() override { return inner_.localTime(); }

 private:
  HeadlessTerminal inner_;
  const TextScreen* presented_ = nullptr;
  std::vector<std::vector<std::string>> atKeys_;
};

// One run of the screens; `ended` tells whether the program ended (the error
// stop among the ways) rather than waiting for a key the script lacks.
struct ScreensRun {
  bool ended = false;
  std::vector<std::vector<std::string>> screensAtKeys;
  std::vector<std::string> finalScreen;
};

inline ScreensRun runScreens(const std::string& typed, int extraKeys) {
  BreakFlag::take();
  RecordingTerminal terminal;
  terminal.script().type(typed);
  // Keys without a character: any of them turns a page or ends the totals.
  for (int i = 0; i < extraKeys; ++i) terminal.script().press(scanKey(59));
  Console console(terminal);
  ScreensRun run;
  try {
    runCalculator(console);
  } catch (const ProgramEnd&) {
    run.ended = true;
  } catch (const ScriptExhausted&) {
  }
  run.screensAtKeys = terminal.screensAtKeys();
  run.finalScreen = screenLines(console.screen);
  return run;
}

}  // namespace qv::testing
