#include "numbers/ArithmeticFaults.h"

namespace qv {

void raisePendingError(ArithmeticFaults& faults, LocationNumber location) {
  const auto error = static_cast<ErrorNumber>(faults.pendingError);
  // Cleared first, so that nothing the stop does raises the error again.
  faults.reset();
  raiseRuntimeError(error, location);
}

}  // namespace qv
