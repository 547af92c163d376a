#pragma once
// The extended-precision format every formula computes in: a sign, a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
//
// `Extended` is chosen when the program is built: the x87's long double
// (HardExtended) where long double is that format, the same format in
// software (SoftExtended) everywhere else, or on x86 too when CMake's
// QUORVANDELITE_SOFT_EXTENDED is ON. Both give the same bits for every
// operation (the power by logarithm alone may differ in the last place), and
// both have the interface below; the rest of the program names neither.
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "numbers/HardExtended.h"
#include "numbers/SoftExtended.h"

namespace qv {

// What the program asks of the format.
template <typename T>
concept ExtendedFormat = requires(T a, T b, std::uint16_t signAndExponent, std::uint64_t bits) {
  // From the integers and floats, exactly; from long double constants.
  T(0);
  T(std::int64_t{0});
  T(std::uint64_t{0});
  T(0.0);
  T(0.0f);
  T(0.0L);
  { T::fromBits(signAndExponent, bits) } -> std::same_as<T>;
  { a.signAndExponent() } -> std::same_as<std::uint16_t>;
  { a.significand() } -> std::same_as<std::uint64_t>;
  { T::infinity() } -> std::same_as<T>;
  { T::quietNaN() } -> std::same_as<T>;
  { T::largest() } -> std::same_as<T>;
  // To the floats, rounded.
  static_cast<double>(a);
  static_cast<float>(a);
  { a + b } -> std::same_as<T>;
  { a - b } -> std::same_as<T>;
  { a* b } -> std::same_as<T>;
  { a / b } -> std::same_as<T>;
  { -a } -> std::same_as<T>;
  { a == b } -> std::same_as<bool>;
  { a < b } -> std::same_as<bool>;
  { a <= b } -> std::same_as<bool>;
  { a > b } -> std::same_as<bool>;
  { a >= b } -> std::same_as<bool>;
  { a <=> b } -> std::same_as<std::partial_ordering>;
  { isNaN(a) } -> std::same_as<bool>;
  { isInfinite(a) } -> std::same_as<bool>;
  { isFinite(a) } -> std::same_as<bool>;
  { signBit(a) } -> std::same_as<bool>;
  { absoluteValue(a) } -> std::same_as<T>;
  { floorExtended(a) } -> std::same_as<T>;
  { nearestWhole(a) } -> std::same_as<T>;
  { nearestInt64(a) } -> std::same_as<std::int64_t>;
  { nearestUint64(a) } -> std::same_as<std::uint64_t>;
  { smallWholeToUint64(a) } -> std::same_as<std::uint64_t>;
  { binaryExponent(a) } -> std::same_as<int>;
  { magnitudePower(a, b) } -> std::same_as<T>;
  // The product of two 64-bit floats in this format, stored as a 64-bit float.
  { T::productToDouble(0.0, 0.0) } -> std::same_as<double>;
};

static_assert(ExtendedFormat<SoftExtended>);
static_assert(ExtendedFormat<HardExtended>);

// Whether the build asks for the software type even where long double is
// the format (CMake's QUORVANDELITE_SOFT_EXTENDED).
#if defined(QUORVANDELITE_SOFT_EXTENDED)
inline constexpr bool SoftExtendedAsked = true;
#else
inline constexpr bool SoftExtendedAsked = false;
#endif

// The x87's format where long double is that format (LongDoubleIsExtended,
// in SoftExtended.h) and the build does not ask for the software type; the
// software type everywhere else.
using Extended =
    std::conditional_t<LongDoubleIsExtended && !SoftExtendedAsked, HardExtended, SoftExtended>;

inline constexpr bool ExtendedIsSoftware = std::same_as<Extended, SoftExtended>;

// whole * 2^exponent, exactly, for a nonzero result in the normal range.
constexpr Extended exactScaledWhole(std::uint64_t whole, int exponent) {
  const int zeros = std::countl_zero(whole);
  return Extended::fromBits(static_cast<std::uint16_t>(SoftExtended::Bias + 63 - zeros + exponent),
                            whole << zeros);
}

}  // namespace qv
