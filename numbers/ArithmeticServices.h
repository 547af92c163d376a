#pragma once
// The stores with their rounding, and the arithmetic services.
#include <cstdint>

#include "numbers/ArithmeticFaults.h"
#include "numbers/Number.h"
#include "screen/RuntimeError.h"

namespace qv {

// Rounds to a 64-bit float field. Records a carried fault, or an overflow
// (error 6) when the value is beyond the 64-bit range.
double storeDouble(ArithmeticFaults& faults, Number value);
// Rounds to a 32-bit float field; overflow as above for the 32-bit range.
float storeSingle(ArithmeticFaults& faults, Number value);
// Rounds to the nearest whole number, halves to even. Outside -32768..32767,
// or not a number: records error 6 and gives 0.
std::int16_t toInt16(ArithmeticFaults& faults, Number value);

// b raised to x. A negative base with an exponent that is not whole raises
// error 5 at once (at `location`); 0 to a negative power and a result beyond
// the extended range are overflow faults carried in the result.
Number raisePower(Number base, Number exponent, LocationNumber location);

// The largest whole number not above the value, in extended precision.
Number integerPart(Number value);

enum class NumberOrder { Less, Equal, Greater };
// Exact comparison; a carried fault is recorded (the order is then Equal).
NumberOrder compareNumbers(ArithmeticFaults& faults, Number a, Number b);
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
