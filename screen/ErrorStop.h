#pragma once
// The run-time errors, the end of the program and the error stop.
//
// The end of the program is an exception that only `main` (and the test
// harness) catches: it unwinds every screen back to `main`, which restores the
// terminal and exits with status 0.
#include <cstdint>

namespace qv {

struct TextScreen;

enum class ErrorNumber : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  OutOfTextStorage = 14,
  TextTooLong = 15,
};

// The fixed number of the place that raised an error, shown after "pgm-ctr:".
using LocationNumber = std::int32_t;

// Thrown by `endProgram`; deliberately not a std::exception so that no
// generic handler swallows it.
struct ProgramEnd {};

[[noreturn]] void endProgram();

// Writes "Error <e>  at pgm-ctr: <location> " on a new line in grey on black,
// then ends the program.
[[noreturn]] void stopOnError(TextScreen& screen, ErrorNumber error, LocationNumber location);

}  // namespace qv
