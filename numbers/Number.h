#pragma once
// `Number`: an intermediate result of a formula, in extended precision, that
// carries the first fault met while it was computed (0 when none). Operators
// compute exactly as the 80-bit format does and detect faults by explicit
// checks of operands and results, never by the floating-point flags.
//
// Rounding happens only at the named stores (`storeDouble`, `storeSingle`,
// `toInt16` in ArithmeticServices.h), which also record a carried fault.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "numbers/Extended.h"
#include "screen/RuntimeError.h"

namespace qv {

class Number {
 public:
  constexpr Number() = default;
  // Fields and constants convert to extended precision exactly.
  template <typename T>
  requires std::is_arithmetic_v<T>
  constexpr Number(T v) : value_(static_cast<Extended>(v)) {}  // NOLINT: implicit by design

  static constexpr Number faulted(Extended v, ErrorNumber error) {
    Number n(v);
    n.fault_ = static_cast<std::uint8_t>(error);
    return n;
  }

  constexpr Extended value() const { return value_; }
  // The error number of the carried fault, 0 when none.
  constexpr int fault() const { return fault_; }

  // A fault already carried wins, the left operand's first; the result keeps
  // that operand's value, which nothing uses.
  friend Number operator+(Number a, Number b) {
    if (a.fault_ != 0 || b.fault_ != 0) return firstFaulted(a, b);
    return checked(a.value_ + b.value_, a.value_, b.value_);
  }
  friend Number operator-(Number a, Number b) {
    if (a.fault_ != 0 || b.fault_ != 0) return firstFaulted(a, b);
    return checked(a.value_ - b.value_, a.value_, b.value_);
  }
  friend Number operator*(Number a, Number b) {
    if (a.fault_ != 0 || b.fault_ != 0) return firstFaulted(a, b);
    return checked(a.value_ * b.value_, a.value_, b.value_);
  }
  friend Number operator/(Number a, Number b) {
    if (a.fault_ != 0 || b.fault_ != 0) return firstFaulted(a, b);
    const Extended quotient = a.value_ / b.value_;
    if (b.value_ != 0 && std::isfinite(quotient)) [[likely]]
      return Number(quotient);
    return quotientFault(quotient, a.value_, b.value_);
  }
  friend Number operator-(Number a) {
    a.value_ = -a.value_;
    return a;
  }

 private:
  static constexpr Number firstFaulted(Number a, Number b) { return a.fault_ != 0 ? a : b; }

  static Number checked(Extended result, Extended a, Extended b) {
    if (std::isfinite(result)) [[likely]]
      return Number(result);
    return resultFault(result, a, b);
  }
  // The slow paths, out of line: a result that is not finite, a zero divisor.
  static Number resultFault(Extended result, Extended a, Extended b);
  static Number quotientFault(Extended quotient, Extended a, Extended b);

  Extended value_ = 0;
  std::uint8_t fault_ = 0;
};

}  // namespace qv
