#pragma once
// The end of the program and the error stop.
//
// The end of the program is an exception that only `main` (and the test
// harness) catches: it unwinds every screen back to `main`, which hands the
// terminal back as the way out asks and exits with status 0, or, after an end
// signal, by that signal.
#include <cstdint>

#include "base/RuntimeError.h"

namespace qv {

struct TextScreen;

// Why the program ends, as far as the terminal's hand-back and the exit
// status are concerned.
enum class EndCause : std::uint8_t {
  Stop,          // the error stop, the break: the last screen stays
  LeavingClear,  // the user's choice to leave, right after the screen was cleared
  Signal,        // an end signal from outside (SIGTERM, a hang-up)
};

// Thrown by `endProgram`; deliberately not a std::exception so that no
// generic handler swallows it.
struct ProgramEnd {
  EndCause cause = EndCause::Stop;
  int signal = 0;  // the end signal's number, with EndCause::Signal
};

[[noreturn]] void endProgram(EndCause cause = EndCause::Stop);

// Writes errorStopText (base/ErrorStopText.h) on a new line in grey on black,
// then ends the program.
[[noreturn]] void stopOnError(TextScreen& screen, const RuntimeError& error);

}  // namespace qv
