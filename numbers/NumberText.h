#pragma once
// The free number format and the print mask: values become texts, with no
// screen involved.
#include <cstddef>

#include "numbers/Extended.h"
#include "screen/RuntimeError.h"
#include "screen/Text.h"

namespace qv {

// The free format: sign position, up to 16 significant digits, one blank.
// A value that is not finite raises error 6 at `location`.
Text numberText(Extended value, LocationNumber location);

// The mask in force and the position of its next field.
struct MaskState {
  Text mask;
  std::size_t position = 0;
};

void startMask(MaskState& state, const Text& mask);

// The next field of the mask in force, filled with the value. A value that is
// not finite raises error 6, a mask without a field error 5, at `location`.
Text maskedNumberText(MaskState& state, Extended value, LocationNumber location);

}  // namespace qv
