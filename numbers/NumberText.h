#pragma once
// The free number format and the print mask.
#include <cstdint>

#include "numbers/ArithmeticFaults.h"
#include "numbers/Number.h"
#include "screen/Console.h"

namespace qv {

// The free format: sign position, up to 16 significant digits, one blank.
// A value that is not finite stops with error 6 at `location`.
Text numberText(TextScreen& screen, Extended value, LocationNumber location);

// printText(numberText(value)). A value that carries a fault records it and
// prints nothing; the statement's check point then stops the program.
void printNumber(Console& console, ArithmeticFaults& faults, Number value, LocationNumber location);

struct MaskState {
  Text mask;
  std::size_t position = 0;
};

void startMask(MaskState& state, const Text& mask);

// The next field of the mask in force, filled with the value.
Text maskedNumberText(TextScreen& screen, MaskState& state, Extended value,
                      LocationNumber location);

}  // namespace qv
