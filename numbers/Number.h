#pragma once
// `Number`: an intermediate result of a formula, in extended precision, that
// carries the first fault met while it was computed (0 when none). Operators
// compute exactly as the 80-bit format does and detect faults by explicit
// checks of operands and results, never by the floating-point flags.
//
// Rounding happens only at the named stores (`storeDouble`, `storeSingle`,
// `toInt16` in ArithmeticServices.h), which also record a carried fault.
#include <cstdint>
#include <type_traits>

#include "base/RuntimeError.h"
#include "numbers/Extended.h"

namespace qv {

class Number {
 public:
  constexpr Number() = default;
  // Fields and constants convert to extended precision exactly.
  template <typename T>
  requires std::is_arithmetic_v<T>
  [[gnu::always_inline]] constexpr Number(T v)  // NOLINT: implicit by design
      : value_(static_cast<Extended>(v)) {}
  constexpr Number(Extended v) : value_(v) {}  // NOLINT: implicit by design

  static constexpr Number faulted(Extended v, ErrorNumber error) {
    Number n(v);
    n.fault_ = static_cast<std::uint8_t>(error);
    return n;
  }

  // A value with the fault it carries (an error number, 0 for none).
  static constexpr Number withFault(Extended v, int fault) {
    Number n(v);
    n.fault_ = static_cast<std::uint8_t>(fault);
    return n;
  }

  constexpr Extended value() const { return value_; }
  // The error number of the carried fault, 0 when none.
  constexpr int fault() const { return fault_; }

  // A fault already carried wins, the left operand's first; the result keeps
  // that operand's value, which nothing uses. The operators are written as
  // selects of the value and the fault, never as a choice between whole
  // Numbers, so that the compiler keeps both in registers.
  [[gnu::always_inline]] friend Number operator+(Number a, Number b) {
    return combined(a, b, a.value_ + b.value_);
  }
  [[gnu::always_inline]] friend Number operator-(Number a, Number b) {
    return combined(a, b, a.value_ - b.value_);
  }
  [[gnu::always_inline]] friend Number operator*(Number a, Number b) {
    return combined(a, b, a.value_ * b.value_);
  }
  [[gnu::always_inline]] friend Number operator/(Number a, Number b) {
    const Extended quotient = a.value_ / b.value_;
    Number r(quotient);
    if (b.value_ == 0 || !isFinite(quotient)) [[unlikely]]
      r.fault_ = quotientFault(quotient, a.value_, b.value_);
    return carried(a, b, r);
  }
  friend Number operator-(Number a) {
    a.value_ = -a.value_;
    return a;
  }

 private:
  // Inline, as every operator is: a formula is a few of them, and a call
  // would pass each Number through memory.
  [[gnu::always_inline]] static Number combined(Number a, Number b, Extended result) {
    Number r(result);
    if (!isFinite(result)) [[unlikely]]
      r.fault_ = resultFault(result, a.value_, b.value_);
    return carried(a, b, r);
  }
  // The operands' carried fault, if any, replaces the result.
  [[gnu::always_inline]] static Number carried(Number a, Number b, Number r) {
    if ((a.fault_ | b.fault_) != 0) [[unlikely]] {
      r.value_ = a.fault_ != 0 ? a.value_ : b.value_;
      r.fault_ = a.fault_ != 0 ? a.fault_ : b.fault_;
    }
    return r;
  }
  // The slow paths, out of line: the fault (an error number, or 0 for
  // none) of a result that is not finite, or of a zero divisor.
  static std::uint8_t resultFault(Extended result, Extended a, Extended b);
  static std::uint8_t quotientFault(Extended quotient, Extended a, Extended b);

  Extended value_ = 0;
  std::uint8_t fault_ = 0;
};

}  // namespace qv
