#pragma once
// The stores with their rounding, and the arithmetic services.
#include <cmath>
#include <compare>
#include <cstdint>

#include "base/RuntimeError.h"
#include "numbers/ArithmeticFaults.h"
#include "numbers/Number.h"

namespace qv {

namespace arithmetic_detail {
// The store's fault, out of line: a carried fault is recorded; a value whose
// rounding is an infinity (beyond the field's range) is error 6, a
// not-a-number error 5.
void recordStoreFault(ArithmeticFaults& faults, int carried, bool infinite);
// The order of two values of which one carries a fault or is not a number.
int unorderedComparison(ArithmeticFaults& faults, Number a, Number b);
}  // namespace arithmetic_detail

// The stores and comparisons are inline: the schedule runs several of them a
// month, and passing a Number through memory costs more than the rule.

// A rounded store into a field of type Field (double or float).
template <typename Field>
[[gnu::always_inline]] inline Field storeRounded(ArithmeticFaults& faults, Number value) {
  const Field stored = static_cast<Field>(value.value());
  if (value.fault() != 0 || !std::isfinite(stored)) [[unlikely]]
    arithmetic_detail::recordStoreFault(faults, value.fault(), std::isinf(stored));
  return stored;
}

// Rounds to a 64-bit float field. Records a carried fault, or an overflow
// (error 6) when the value is beyond the 64-bit range.
inline double storeDouble(ArithmeticFaults& faults, Number value) {
  return storeRounded<double>(faults, value);
}
// Rounds to a 32-bit float field; overflow as above for the 32-bit range.
inline float storeSingle(ArithmeticFaults& faults, Number value) {
  return storeRounded<float>(faults, value);
}
// Rounds to the nearest whole number, halves to even. Outside -32768..32767,
// or not a number: records error 6 and gives 0.
std::int16_t toInt16(ArithmeticFaults& faults, Number value);

// b raised to x. A negative base with an exponent that is not whole raises
// error 5 at once (at `location`); 0 to a negative power and a result beyond
// the extended range are overflow faults carried in the result.
Number raisePower(Number base, Number exponent, LocationNumber location);

// The largest whole number not above the value, in extended precision.
// A carried fault is passed on with the value as it was.
inline Number integerPart(Number value) {
  const Extended x = value.value();
  return Number::withFault(value.fault() != 0 ? x : floorExtended(x), value.fault());
}

enum class NumberOrder { Less, Equal, Greater };
// Exact comparison; a carried fault is recorded (the order is then Equal).
inline NumberOrder compareNumbers(ArithmeticFaults& faults, Number a, Number b) {
  if (a.fault() == 0 && b.fault() == 0) [[likely]] {
    const std::partial_ordering order = a.value() <=> b.value();
    if (order < 0) return NumberOrder::Less;
    if (order > 0) return NumberOrder::Greater;
    if (order == 0) return NumberOrder::Equal;
  }
  return static_cast<NumberOrder>(arithmetic_detail::unorderedComparison(faults, a, b));
}
inline bool isLess(ArithmeticFaults& faults, Number a, Number b) {
  return compareNumbers(faults, a, b) == NumberOrder::Less;
}
inline bool isEqual(ArithmeticFaults& faults, Number a, Number b) {
  return compareNumbers(faults, a, b) == NumberOrder::Equal;
}

// The target 1..count that `selector` names, or 0 for "continue with the
// next statement".
int branchOnNumber(std::int16_t selector, int count);

}  // namespace qv
