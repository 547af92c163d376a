#include "screen/HeadlessTerminal.h"

#include "screen/BreakFlag.h"

namespace qv {

HeadlessTerminal& HeadlessTerminal::type(std::string_view characters) {
  for (char c : characters) press(characterKey(static_cast<std::uint8_t>(c)));
  return *this;
}

HeadlessTerminal& HeadlessTerminal::press(Key key) {
  script_.push_back({StepKind::Press, key, 0});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::idle(int waits) {
  if (waits > 0) script_.push_back({StepKind::Idle, {}, waits});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::pressBreak() {
  script_.push_back({StepKind::Break, {}, 0});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::clockAt(const LocalTime& now) {
  script_.push_back({StepKind::Clock, {}, 0, now});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::hangUp() {
  script_.push_back({StepKind::HangUp, {}, 0});
  return *this;
}

void HeadlessTerminal::present(const TextScreen& screen, bool cursorShown) {
  cursorShown_ = cursorShown;
  for (const ScreenCell& cell : screen.cells[ScreenRows - 1])
    if (cell.character != Blank) bottomRowShown_ = true;
}

// One wait takes one step of the script: a key, one idle wait, a break or
// the hang-up.
void HeadlessTerminal::waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds) {
  for (;;) {
    if (script_.empty()) throw ScriptExhausted{};
    Step& step = script_.front();
    switch (step.kind) {
      case StepKind::Press:
        keys.push_back(step.key);
        script_.pop_front();
        return;
      case StepKind::Idle:
        if (--step.waits <= 0) script_.pop_front();
        // A wait without a time limit does not end by itself.
        if (mode == WaitMode::Poll) return;
        continue;
      case StepKind::Break:
        script_.pop_front();
        BreakFlag::raise();
        return;
      case StepKind::Clock:
        now_ = step.time;
        script_.pop_front();
        continue;
      case StepKind::HangUp: script_.pop_front(); endProgram();
    }
  }
}

// The script's presses after this point have not been typed yet, and the
// queue itself is cleared by the caller: nothing to drop here.
void HeadlessTerminal::discardInput() {}

}  // namespace qv
