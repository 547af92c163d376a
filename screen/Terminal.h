#pragma once
// The one small interface between the program and a terminal. Two
// implementations: the real terminal (PosixTerminal) and a headless one for
// tests (HeadlessTerminal).
#include <chrono>

#include "keyboard/Key.h"
#include "screen/Clock.h"
#include "screen/ErrorStop.h"
#include "screen/TextScreen.h"

namespace qv {

enum class WaitMode {
  Poll,             // return after the timeout, or as soon as keys arrived
  UntilKey,         // no timeout; return once keys arrived
  UntilKeyOrBreak,  // no timeout; also return when the break flag is raised
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings what the terminal shows up to date with the model; the cursor is
  // shown at the model's cursor only when `cursorShown`.
  virtual void present(const TextScreen& screen, bool cursorShown) = 0;

  // Waits for keystrokes and appends them to `keys`, oldest first. In Poll
  // mode it returns by itself, with or without keys, and a run of empty
  // polls takes about `timeout` each. Throws ProgramEnd when the system ends
  // the program (SIGTERM, hang-up, the input gone).
  virtual void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) = 0;

  // Drops whatever was typed and not yet read.
  virtual void discardInput() = 0;

  // Sounds the terminal's bell.
  virtual void beep() = 0;

  virtual LocalTime localTime() = 0;
};

}  // namespace qv
