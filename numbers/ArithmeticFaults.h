#pragma once
// The fault state of the arithmetic and the check points that act on it.
#include "base/RuntimeError.h"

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

// Clears the pending fault and raises it as the run-time error at `location`.
[[noreturn]] void raisePendingError(ArithmeticFaults& faults, LocationNumber location);

// The check point that ends a statement: with a fault pending, clears it and
// raises it as the run-time error at `location`. Inline: most statements
// have no fault.
inline void checkArithmetic(ArithmeticFaults& faults, LocationNumber location) {
  if (faults.pendingError != 0) [[unlikely]]
    raisePendingError(faults, location);
}

}  // namespace qv
