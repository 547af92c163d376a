#include "numbers/DecimalToExtended.h"

#include <array>
#include <bit>

#include "numbers/PowersOfTen.h"
#include "numbers/WideInteger.h"

namespace qv {
namespace {

using wide_integer::Wide;

// 5^0 to 5^27: every one of them below 2^63.
constexpr int LargestWordPower = 27;
constexpr std::array<std::uint64_t, LargestWordPower + 1> PowersOfFive = [] {
  std::array<std::uint64_t, LargestWordPower + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 5;
  }
  return powers;
}();

// w * 2^exponent (w not 0) rounded to 64 bits; `inexact` says that the true
// value lies strictly above w * 2^exponent.
Extended roundedWide(Wide w, int exponent, bool inexact) {
  const int zeros = wide_integer::countLeadingZeros(w);
  w = wide_integer::shiftLeft(w, zeros);
  exponent += 64 - zeros;  // the value is (w.high + w.low / 2^64) * 2^exponent
  constexpr std::uint64_t Half = std::uint64_t{1} << 63;
  std::uint64_t significand = w.high;
  if (w.low > Half || (w.low == Half && (inexact || (significand & 1) != 0))) {
    if (++significand == 0) return exactScaledWhole(1, 64 + exponent);
  }
  return exactScaledWhole(significand, exponent);
}

// The exact product or quotient in a wide integer, for any scale.
constexpr int FivePowerStep = 13;  // 5^13, the largest power of five in 32 bits
constexpr std::uint32_t FiveToTheStep = 1220703125;

Extended bigDecimalToExtended(std::uint64_t digits, int scale) {
  using powers_detail::BigNumber;
  BigNumber value;
  if (scale >= 0) {
    value.word[0] = static_cast<std::uint32_t>(digits);
    value.word[1] = static_cast<std::uint32_t>(digits >> 32);
    for (int s = scale; s > 0; s -= FivePowerStep)
      value.multiplyBy(s >= FivePowerStep ? FiveToTheStep
                                          : static_cast<std::uint32_t>(PowersOfFive[s]));
    return powers_detail::roundToExtended(value, scale, false);
  }
  // digits * 2^800 / 5^-scale keeps at least 89 bits of quotient, as
  // 5^306 < 2^711; floor(floor(a / b) / c) = floor(a / (b c)).
  constexpr int Lift = 800;
  value.word[Lift / 32] = static_cast<std::uint32_t>(digits);
  value.word[Lift / 32 + 1] = static_cast<std::uint32_t>(digits >> 32);
  bool inexact = false;
  for (int s = -scale; s > 0; s -= FivePowerStep) {
    const std::uint32_t divisor =
        s >= FivePowerStep ? FiveToTheStep : static_cast<std::uint32_t>(PowersOfFive[s]);
    inexact = value.divideBy(divisor) != 0 || inexact;
  }
  return powers_detail::roundToExtended(value, scale - Lift, inexact);
}

}  // namespace

// The scales of most typed numbers (|scale| <= 27) take one product or one
// quotient of wide integers; the others a wider exact integer.
Extended decimalToExtended(std::uint64_t digits, int scale) {
  if (scale >= 0 && scale <= LargestWordPower) {
    // digits * 5^scale < 2^60 * 2^63
    return roundedWide(wide_integer::multiply(digits, PowersOfFive[scale]), scale, false);
  }
  if (scale < 0 && scale >= -LargestWordPower) {
    // (digits * 2^shift) / 5^-scale with the dividend in [2^127, 2^128): at
    // least 65 bits of quotient, as 5^27 < 2^63.
    const std::uint64_t five = PowersOfFive[static_cast<std::size_t>(-scale)];
    const int zeros = std::countl_zero(digits);
    const std::uint64_t top = digits << zeros;
    std::uint64_t remainder = 0;
    const std::uint64_t high = top / five;
    const std::uint64_t low = wide_integer::divide(top % five, 0, five, remainder);
    return roundedWide({high, low}, scale - 64 - zeros, remainder != 0);
  }
  return bigDecimalToExtended(digits, scale);
}

}  // namespace qv
