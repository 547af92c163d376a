#pragma once
// A terminal for tests: keystrokes come from a script, the clock is fixed, and
// the screen is the model itself. When the script is used up and the program
// waits for input, the run ends with ScriptExhausted, so no test can hang.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "screen/Terminal.h"

namespace qv {

struct ScriptExhausted {};

class HeadlessTerminal final : public Terminal {
 public:
  // Each typed byte becomes one character key; "\r" is Enter.
  HeadlessTerminal& type(std::string_view characters);
  HeadlessTerminal& press(Key key);
  // This many waits pass with no key.
  HeadlessTerminal& idle(int waits);
  // Ctrl+C: raises the break flag when the script reaches it.
  HeadlessTerminal& pressBreak();
  // The terminal goes away (SIGHUP, SIGTERM or end of input).
  HeadlessTerminal& hangUp();

  // The clock shows `now` from this point of the script on.
  HeadlessTerminal& clockAt(const LocalTime& now);

  void setTime(const LocalTime& now) { now_ = now; }

  // What a test may look at.
  int beepCount() const { return beepCount_; }
  bool cursorShownAtLastPresent() const { return cursorShown_; }
  // Whether row 25 held anything but blanks at any present, so that a
  // window of 24 rows would have missed something.
  bool bottomRowEverShown() const { return bottomRowShown_; }
  bool scriptDone() const { return script_.empty(); }

  void present(const TextScreen& screen, bool cursorShown) override;
  void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) override;
  void discardInput() override;
  void beep() override { ++beepCount_; }
  LocalTime localTime() override { return now_; }

 private:
  enum class StepKind : std::uint8_t { Press, Idle, Break, HangUp, Clock };
  struct Step {
    StepKind kind;
    Key key{};
    int waits = 0;
    LocalTime time{};
  };

  std::deque<Step> script_;
  LocalTime now_{2026, 12, 22, 9, 30, 15, 0};
  int beepCount_ = 0;
  bool cursorShown_ = false;
  bool bottomRowShown_ = false;
};

}  // namespace qv
