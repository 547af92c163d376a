#pragma once
// The fault state of the arithmetic and the check points that act on it.
#include "screen/Console.h"
#include "screen/ErrorStop.h"

namespace qv {

struct ArithmeticFaults {
  // The error number of the first fault since the last check point; 0 when
  // there is none. A later fault does not replace it.
  int pendingError = 0;

  void record(ErrorNumber error) {
    if (pendingError == 0) pendingError = static_cast<int>(error);
  }
  void reset() { pendingError = 0; }
};

// The check point that ends a statement: stops the program with the pending
// error and this location, if a fault is pending.
void checkArithmetic(Console& console, ArithmeticFaults& faults, LocationNumber location);

}  // namespace qv
