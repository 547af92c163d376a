#pragma once
// A run-time error as a value: its number and the location of the statement
// that raised it. Check points and argument checks throw it; a front end
// catches it and shows it (the full-screen program as the error stop).
#include <cstdint>

namespace qv {

enum class ErrorNumber : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  DivisionByZero = 11,
  // Kept on purpose though nothing raises it: the text storage never runs out.
  OutOfTextStorage = 14,
  TextTooLong = 15,
};

// The fixed number of the place that raised an error, shown after "pgm-ctr:".
using LocationNumber = std::int32_t;

struct RuntimeError {
  ErrorNumber number;
  LocationNumber location;
  friend bool operator==(const RuntimeError&, const RuntimeError&) = default;
};

// What a check point or an argument check throws. Deliberately not a
// std::exception, so that no generic handler swallows it.
struct RuntimeErrorRaised {
  RuntimeError error;
};

[[noreturn]] inline void raiseRuntimeError(ErrorNumber number, LocationNumber location) {
  throw RuntimeErrorRaised{{number, location}};
}

}  // namespace qv
