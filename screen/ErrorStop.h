#pragma once
// The end of the program and the error stop.
//
// The end of the program is an exception that only `main` (and the test
// harness) catches: it unwinds every screen back to `main`, which restores the
// terminal and exits with status 0.
#include "screen/RuntimeError.h"
#include "screen/Text.h"

namespace qv {

struct TextScreen;

// Thrown by `endProgram`; deliberately not a std::exception so that no
// generic handler swallows it.
struct ProgramEnd {};

[[noreturn]] void endProgram();

// "Error 11  at pgm-ctr: 1628 ": each number with a blank before and after it.
Text errorStopText(const RuntimeError& error);

// Writes errorStopText on a new line in grey on black, then ends the program.
[[noreturn]] void stopOnError(TextScreen& screen, const RuntimeError& error);

}  // namespace qv
