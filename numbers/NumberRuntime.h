#pragma once
// What the number services keep between calls: the fault state, the mask in
// force and the one input line. One exists per run, passed by reference.
#include "numbers/ArithmeticFaults.h"
#include "numbers/MaskedNumberText.h"
#include "numbers/NumberReader.h"

namespace qv {

struct NumberRuntime {
  ArithmeticFaults faults;
  MaskState mask;
  InputLine input;
};

}  // namespace qv
