#pragma once
// Numeric line input: the prompt, the line editor and the number reader.
#include <array>
#include <cstdint>

#include "numbers/Number.h"
#include "screen/Console.h"

namespace qv {

constexpr int MaxInputLength = 255;
constexpr int MaxMantissaDigits = 18;

struct InputLine {
  std::array<std::uint8_t, MaxInputLength> characters{};
  int length = 0;
  int readPosition = 0;
};

// Prints the prompt and "? ", lets the user type a line, ends the screen line
// and returns the number at the start of the line, unrounded.
Number readNumber(Console& console, InputLine& line, const Text& prompt);

// Fills the line from the keyboard until Enter, echoing on the screen.
void editLine(Console& console, InputLine& line);

// The number at the read position (0 when there is none); moves the read
// position past it. Never fails.
Extended parseNumber(InputLine& line);

}  // namespace qv
