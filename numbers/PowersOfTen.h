#pragma once
// Powers of ten in extended precision, each correctly rounded to a 64-bit
// significand (halves to even), built at compile time from exact integers:
// 10^m = 5^m * 2^m, and 10^-m = 2^-m / 5^m taken from floor(2^K / 5^m).
// 10^0 to 10^27 are exact.
#include <array>
#include <cstdint>

#include "numbers/Extended.h"

namespace qv {

// Covers every power the free format needs for a 64-bit float value.
constexpr int MinTablePower = -350;
constexpr int MaxTablePower = 350;

namespace powers_detail {

// An unsigned integer of up to 29 * 32 = 928 bits, least significant word first.
struct BigNumber {
  static constexpr int Words = 29;
  std::array<std::uint32_t, Words> word{};

  constexpr void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& w : word) {
      const std::uint64_t product = std::uint64_t{w} * factor + carry;
      w = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  // Returns the remainder.
  constexpr std::uint32_t divideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = Words - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | word[i];
      word[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    return static_cast<std::uint32_t>(remainder);
  }
  constexpr int bitLength() const {
    for (int i = Words - 1; i >= 0; --i) {
      if (word[i] == 0) continue;
      int bits = 32;
      while ((word[i] >> (bits - 1)) == 0) --bits;
      return i * 32 + bits;
    }
    return 0;
  }
  constexpr bool bit(int index) const {
    return index >= 0 && ((word[index / 32] >> (index % 32)) & 1u) != 0;
  }
  constexpr bool anyBitBelow(int index) const {
    for (int i = 0; i < index / 32; ++i)
      if (word[i] != 0) return true;
    return index % 32 != 0 && (word[index / 32] & ((std::uint32_t{1} << (index % 32)) - 1)) != 0;
  }
  // The 64 bits from bit `from` (0 or more) up; those beyond the top are 0.
  constexpr std::uint64_t bitsFrom(int from) const {
    auto at = [this](int i) -> std::uint64_t { return i < Words ? word[i] : 0; };
    const int first = from / 32;
    const int shift = from % 32;
    const std::uint64_t low = at(first) | at(first + 1) << 32;
    return shift == 0 ? low : low >> shift | at(first + 2) << (64 - shift);
  }
};

// `value` * 2^scale rounded to 64 significant bits, halves to even; `inexact`
// says that the true value lies strictly above `value` (bits lost earlier).
constexpr Extended roundToExtended(const BigNumber& value, int scale, bool inexact) {
  const int length = value.bitLength();
  const int drop = length > 64 ? length - 64 : 0;
  std::uint64_t significand = value.bitsFrom(drop);
  if (drop > 0) {
    const bool half = value.bit(drop - 1);
    const bool rest = inexact || value.anyBitBelow(drop - 1);
    if (half && (rest || (significand & 1u))) {
      if (++significand == 0) {  // carried out of 64 bits: 2^64
        return exactScaledWhole(1, 64 + drop + scale);
      }
    }
  }
  return exactScaledWhole(significand, drop + scale);
}

constexpr std::array<Extended, MaxTablePower - MinTablePower + 1> makePowersOfTen() {
  std::array<Extended, MaxTablePower - MinTablePower + 1> table{};
  BigNumber fivePower;  // 5^m
  fivePower.word[0] = 1;
  for (int m = 0; m <= MaxTablePower; ++m) {
    table[m - MinTablePower] = roundToExtended(fivePower, m, false);
    fivePower.multiplyBy(5);
  }
  // floor(2^K / 5^m) keeps at least 87 significant bits up to m = 350.
  constexpr int K = 900;
  BigNumber quotient;
  quotient.word[K / 32] = 1u << (K % 32);
  for (int m = 1; m <= -MinTablePower; ++m) {
    quotient.divideBy(5);  // floor(floor(a / b) / c) = floor(a / (b c))
    // 2^K is never a multiple of 5^m: the true quotient always lies above.
    table[-m - MinTablePower] = roundToExtended(quotient, -K - m, true);
  }
  return table;
}

}  // namespace powers_detail

inline constexpr std::array<Extended, MaxTablePower - MinTablePower + 1> PowersOfTen =
    powers_detail::makePowersOfTen();

// 10^n for MinTablePower <= n <= MaxTablePower.
constexpr Extended tablePowerOfTen(int n) { return PowersOfTen[n - MinTablePower]; }

}  // namespace qv
