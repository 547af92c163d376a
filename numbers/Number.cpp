#include "numbers/Number.h"

namespace qv {
namespace {

constexpr std::uint8_t faultOf(ErrorNumber error) { return static_cast<std::uint8_t>(error); }

}  // namespace

// An infinity from finite operands went beyond the extended range; one from
// an infinite operand (never made by the arithmetic itself) is passed on and
// caught by the store. Any other not-a-number is an invalid operation.
std::uint8_t Number::resultFault(Extended result, Extended a, Extended b) {
  if (isInfinite(result)) return isFinite(a) && isFinite(b) ? faultOf(ErrorNumber::Overflow) : 0;
  return faultOf(ErrorNumber::IllegalFunctionCall);
}

// Any divisor of zero (0 / 0 included) and any invalid division count as a
// division by zero; a finite quotient too large for the format overflows.
std::uint8_t Number::quotientFault(Extended quotient, Extended a, Extended b) {
  if (b == 0 || isNaN(quotient)) return faultOf(ErrorNumber::DivisionByZero);
  return resultFault(quotient, a, b);
}

}  // namespace qv
