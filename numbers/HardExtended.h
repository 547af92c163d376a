#pragma once
// The 80-bit extended format on the x87: long double, where it is that
// format (x86), behind the same interface as SoftExtended. Each function is
// a few of the unit's own instructions (an operator is one) or the C
// library's long double function of its kind (llrint, exp2 and log2).
#include <bit>
#include <cfloat>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "numbers/ExtendedLimits.h"

namespace qv {

class HardExtended {
 public:
  constexpr HardExtended() = default;  // +0
  // Integers and floats convert exactly.
  template <typename T>
  requires std::is_arithmetic_v<T>
  constexpr HardExtended(T v)
      : value_(static_cast<long double>(v)) {}  // NOLINT: implicit by design

  // The x87 layout: the sign and the biased exponent, and the significand
  // with its integer bit.
  static constexpr HardExtended fromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
    return std::bit_cast<long double>(Bits{significand, signAndExponent, {}});
  }
  constexpr std::uint16_t signAndExponent() const { return layout().signAndExponent; }
  constexpr std::uint64_t significand() const { return layout().significand; }

  static constexpr HardExtended infinity(bool negative = false) {
    return negative ? -__builtin_huge_vall() : __builtin_huge_vall();
  }
  static constexpr HardExtended quietNaN() { return __builtin_nanl(""); }
  static constexpr HardExtended largest() { return LDBL_MAX; }

  explicit constexpr operator double() const { return static_cast<double>(value_); }
  explicit constexpr operator float() const { return static_cast<float>(value_); }
  explicit constexpr operator long double() const { return value_; }

  friend constexpr bool isNaN(HardExtended x) { return __builtin_isnan(x.value_); }
  friend constexpr bool isInfinite(HardExtended x) { return __builtin_isinf(x.value_); }
  friend constexpr bool isFinite(HardExtended x) { return __builtin_isfinite(x.value_); }
  friend bool signBit(HardExtended x) { return __builtin_signbit(x.value_); }

  friend constexpr HardExtended operator-(HardExtended x) { return -x.value_; }
  friend constexpr HardExtended absoluteValue(HardExtended x) { return __builtin_fabsl(x.value_); }

  friend constexpr HardExtended operator+(HardExtended a, HardExtended b) {
    return a.value_ + b.value_;
  }
  friend constexpr HardExtended operator-(HardExtended a, HardExtended b) {
    return a.value_ - b.value_;
  }
  friend constexpr HardExtended operator*(HardExtended a, HardExtended b) {
    return a.value_ * b.value_;
  }
  friend constexpr HardExtended operator/(HardExtended a, HardExtended b) {
    return a.value_ / b.value_;
  }
  constexpr HardExtended& operator+=(HardExtended b) { return *this = *this + b; }
  constexpr HardExtended& operator-=(HardExtended b) { return *this = *this - b; }
  constexpr HardExtended& operator*=(HardExtended b) { return *this = *this * b; }
  constexpr HardExtended& operator/=(HardExtended b) { return *this = *this / b; }

  // a * b in this format, then rounded to a 64-bit float.
  static constexpr double productToDouble(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) * b);
  }

  friend constexpr bool operator==(HardExtended a, HardExtended b) { return a.value_ == b.value_; }
  friend constexpr std::partial_ordering operator<=>(HardExtended a, HardExtended b) {
    return a.value_ <=> b.value_;
  }
  friend constexpr bool operator<(HardExtended a, HardExtended b) { return a.value_ < b.value_; }
  friend constexpr bool operator>(HardExtended a, HardExtended b) { return a.value_ > b.value_; }
  friend constexpr bool operator<=(HardExtended a, HardExtended b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>=(HardExtended a, HardExtended b) { return a.value_ >= b.value_; }

  // The largest whole number not above x: x rounded to a whole number by
  // the x87's own instruction (in the rounding mode in force, to nearest),
  // one less when that rounded up. A zero keeps its sign, a not-a-number
  // stays one. (The C library's floor switches the control word to round
  // down and back, which costs more than the rest of a month.)
  friend HardExtended floorExtended(HardExtended x) {
    const long double rounded = __builtin_rintl(x.value_);
    return rounded > x.value_ ? rounded - 1 : rounded;
  }
  // The nearest whole number, halves to even (the rounding mode, which is
  // never changed).
  friend HardExtended nearestWhole(HardExtended x) { return __builtin_rintl(x.value_); }
  // x rounded to the nearest whole number (halves to even) as an integer;
  // outside the 64-bit range, or not a number, -2^63. A C conversion would
  // switch the x87 control word to truncation and back; the library's
  // llrint stores the value as an integer in the mode in force, with no
  // switch.
  friend std::int64_t nearestInt64(HardExtended x) { return std::llrint(x.value_); }
  // The same for 0 <= x < 2^63.
  friend std::uint64_t nearestUint64(HardExtended x) {
    return static_cast<std::uint64_t>(std::llrint(x.value_));
  }
  // A whole number from 0 to below 2^53 as an integer, by way of the 64-bit
  // float that holds it exactly (the SSE conversion needs no control word).
  friend std::uint64_t smallWholeToUint64(HardExtended whole) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<double>(whole.value_)));
  }
  // The power of two of the leading bit (ilogb): for finite nonzero x; 0
  // and a not-a-number give INT_MIN, an infinity INT_MAX, as glibc's do.
  // From the layout's fields, not the library's call, which costs more
  // than the few instructions it stands for.
  friend int binaryExponent(HardExtended x) {
    const Layout bits = x.layout();
    const int field = bits.signAndExponent & 0x7fff;
    if (field == 0x7fff) return isNaN(x) ? INT32_MIN : INT32_MAX;
    if (bits.significand == 0) return INT32_MIN;
    if (field != 0) return field - 16383;
    return -16382 - std::countl_zero(bits.significand);
  }
  // |b| to the power x, by way of the logarithm: exp2(x log2|b|).
  friend HardExtended magnitudePower(HardExtended b, HardExtended x) {
    return std::exp2(x.value_ * std::log2(std::fabs(b.value_)));
  }

 private:
  struct Bits {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::uint16_t unused[3];
  };
  struct Layout {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
  };
  constexpr Layout layout() const { return std::bit_cast<Layout>(value_); }

  long double value_ = 0;
};

}  // namespace qv

template <>
struct std::numeric_limits<qv::HardExtended> : qv::extended_detail::Limits<qv::HardExtended> {};
