#pragma once
// The number reader: the number at the read position of a typed line. Pure:
// the same reader serves the prompts and any other source of typed text.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/Text.h"
#include "numbers/Extended.h"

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

// How the number at the read position was written: for a front end that
// must not take a typo for a 0.
enum class NumberForm : std::uint8_t {
  Complete,    // read as written
  Incomplete,  // a form read as 0: a lone sign or point, an exponent without
               // digits or above 324, more than 18 digits, a scale beyond
               // +-306, an & form without digits or above &HFFFF
  Missing,     // no number starts there
};

// parseNumber, telling also the number's form.
Extended parseNumber(InputLine& line, NumberForm& form);

// A line holding the first MaxInputLength codes of `text` (the line editor
// keeps no more), to be read from its start.
InputLine inputLineOf(std::string_view text);

// The number at the start of `text`, read as a typed line is read.
Extended parseNumberText(const Text& text);

}  // namespace qv
