#pragma once
// The number reader: the number at the read position of a typed line. Pure:
// the same reader serves the prompts and any other source of typed text.
#include <array>
#include <cstdint>

#include "numbers/Extended.h"
#include "screen/Text.h"

namespace qv {

constexpr int MaxInputLength = 255;
constexpr int MaxMantissaDigits = 18;

struct InputLine {
  std::array<std::uint8_t, MaxInputLength> characters{};
  int length = 0;
  int readPosition = 0;
};

// The number at the read position (0 when there is none); moves the read
// position past it. Never fails.
Extended parseNumber(InputLine& line);

// A line holding the first MaxInputLength codes of `text` (the line editor
// keeps no more), to be read from its start.
InputLine inputLineOf(const Text& text);

// The number at the start of `text`, read as a typed line is read.
Extended parseNumberText(const Text& text);

}  // namespace qv
