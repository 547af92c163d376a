#include "numbers/ArithmeticFaults.h"

namespace qv {

void checkArithmetic(ArithmeticFaults& faults, LocationNumber location) {
  if (faults.pendingError == 0) return;
  const auto error = static_cast<ErrorNumber>(faults.pendingError);
  // Cleared first, so that nothing the stop does raises the error again.
  faults.reset();
  raiseRuntimeError(error, location);
}

}  // namespace qv
