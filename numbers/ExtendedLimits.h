/*
 * Supplies the x87 limits as a base for std::numeric_limits specializations. Values come from the
 * number type's own fromBits, largest, infinity and quietNaN, so this header can be included
 * before that class is defined.
 */
#pragma once
// std::numeric_limits of the two extended types (whose primary template
// would give 0 for every value of a class): the x87 format's.
#include <cstdint>
#include <limits>

namespace qv::extended_detail {
constexpr int Bias = 16383;
constexpr std::uint16_t ExponentMask = 0x7fff;
// The format stores the leading significand bit, so normal numbers, infinities and not-a-numbers
// must set it.
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
template <typename T>
struct Limits {
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  // Counted for a significand in [0.5, 1), hence one above the -16382 of min().
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent10 = 4932;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr T min() { return T::fromBits(1, IntegerBit); }
  static constexpr T max() { return T::largest(); }
  static constexpr T lowest() { return -T::largest(); }
  // 16383 - 63 = 16320 as the biased exponent gives 2^-63, the gap above 1.
  static constexpr T epsilon() { return T::fromBits(Bias - 63, IntegerBit); }
  static constexpr T round_error() { return T::fromBits(Bias - 1, IntegerBit); }
  static constexpr T infinity() { return T::infinity(); }
  static constexpr T quiet_NaN() { return T::quietNaN(); }
  // Bit 62 clear makes it signaling; without the low bit this would be infinity.
  static constexpr T signaling_NaN() { return T::fromBits(ExponentMask, IntegerBit | 1); }
  static constexpr T denorm_min() { return T::fromBits(0, 1); }
};
}  // namespace qv::extended_detail
