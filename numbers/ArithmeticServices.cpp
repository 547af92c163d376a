#include "numbers/ArithmeticServices.h"

namespace qv {
namespace {

bool isWhole(Extended x) { return isFinite(x) && floorExtended(x) == x; }

// Step 4 of the power: binary exponentiation from the highest bit of |x|,
// each product rounded to 64 bits by the plain extended operations.
Number wholePower(Number base, std::uint32_t magnitude) {
  int bit = 31;
  while (((magnitude >> bit) & 1u) == 0) --bit;
  Number r = base;
  for (--bit; bit >= 0; --bit) {
    r = r * r;
    if ((magnitude >> bit) & 1u) r = r * base;
  }
  return r;
}

// Step 5: 2^(x log2 |b|), negated for a negative base and an odd x. A
// negative base comes here only with a whole x (of 65536 or more), so x / 2
// and its floor are exact. On the software type the magnitude may differ
// from the x87's in the last place (see magnitudePower); no screen and no
// command comes here, as their exponents are months.
Number powerByLogarithm(Extended b, Extended x) {
  const Number magnitude = magnitudePower(b, x);
  const bool negate = b < 0 && floorExtended(x / 2) * 2 != x;
  const Number result = negate ? -magnitude : magnitude;
  if (isNaN(result.value()))
    return Number::faulted(result.value(), ErrorNumber::IllegalFunctionCall);
  if (isInfinite(result.value())) return Number::faulted(result.value(), ErrorNumber::Overflow);
  return result;
}

}  // namespace

namespace arithmetic_detail {

// A finite value whose rounding overflows the field, or an infinity, is
// error 6; a not-a-number is error 5.
void recordStoreFault(ArithmeticFaults& faults, int carried, bool infinite) {
  if (carried != 0) {
    faults.record(static_cast<ErrorNumber>(carried));
  } else if (infinite) {
    faults.record(ErrorNumber::Overflow);
  } else {
    faults.record(ErrorNumber::IllegalFunctionCall);
  }
}

int unorderedComparison(ArithmeticFaults& faults, Number a, Number b) {
  if (a.fault() != 0 || b.fault() != 0) {
    faults.record(static_cast<ErrorNumber>(a.fault() != 0 ? a.fault() : b.fault()));
    return static_cast<int>(NumberOrder::Equal);
  }
  // A not-a-number takes part: an invalid operation.
  faults.record(ErrorNumber::IllegalFunctionCall);
  return static_cast<int>(NumberOrder::Equal);
}

}  // namespace arithmetic_detail

std::int16_t toInt16(ArithmeticFaults& faults, Number value) {
  if (value.fault() != 0) {
    faults.record(static_cast<ErrorNumber>(value.fault()));
    return 0;
  }
  const Extended rounded = nearestWhole(value.value());
  if (!(rounded >= -32768 && rounded <= 32767)) {  // also catches not-a-number
    faults.record(ErrorNumber::Overflow);
    return 0;
  }
  return static_cast<std::int16_t>(nearestInt64(rounded));
}

Number raisePower(Number base, Number exponent, LocationNumber location) {
  if (base.fault() != 0) return base;
  if (exponent.fault() != 0) return exponent;
  const Extended b = base.value();
  const Extended x = exponent.value();
  const bool whole = isWhole(x);
  if (b < 0 && !whole) raiseRuntimeError(ErrorNumber::IllegalFunctionCall, location);
  if (x == 0) return 1;
  if (b == 0) {
    if (x > 0) return 0;
    return Number::faulted(Extended::infinity(), ErrorNumber::Overflow);
  }
  if (whole && absoluteValue(x) < 65536) {
    const Number r = wholePower(base, static_cast<std::uint32_t>(nearestInt64(absoluteValue(x))));
    return x < 0 ? 1 / r : r;
  }
  return powerByLogarithm(b, x);
}

int branchOnNumber(std::int16_t selector, int count) {
  return selector >= 1 && selector <= count ? selector : 0;
}

}  // namespace qv
