#include "numbers/Number.h"

namespace qv {

// An infinity from finite operands went beyond the extended range; one from
// an infinite operand (never made by the arithmetic itself) is passed on and
// caught by the store. Any other not-a-number is an invalid operation.
Number Number::resultFault(Extended result, Extended a, Extended b) {
  if (std::isinf(result)) {
    if (std::isfinite(a) && std::isfinite(b)) return faulted(result, ErrorNumber::Overflow);
    return Number(result);
  }
  return faulted(result, ErrorNumber::IllegalFunctionCall);
}

// Any divisor of zero (0 / 0 included) and any invalid division count as a
// division by zero; a finite quotient too large for the format overflows.
Number Number::quotientFault(Extended quotient, Extended a, Extended b) {
  if (b == 0 || std::isnan(quotient)) return faulted(quotient, ErrorNumber::DivisionByZero);
  return resultFault(quotient, a, b);
}

}  // namespace qv
