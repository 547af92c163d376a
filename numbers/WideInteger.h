#pragma once
// Unsigned integers of two 64-bit words, and the product and quotient of
// words that make and take them: the integer arithmetic under the software
// extended type and the decimal conversion. `unsigned __int128` where the
// compiler has it, 32-bit halves elsewhere.
#include <bit>
#include <cstdint>

namespace qv {

namespace wide_integer {

// A 128-bit unsigned integer as two words.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(Wide, Wide) = default;
};

// The product of two words, from 32-bit halves: what a compiler without a
// 128-bit integer gets (and what the tests hold to the native product).
constexpr Wide multiplyPortable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t Mask = 0xffffffff;
  const std::uint64_t lowLow = (a & Mask) * (b & Mask);
  const std::uint64_t highLow = (a >> 32) * (b & Mask);
  const std::uint64_t lowHigh = (a & Mask) * (b >> 32);
  const std::uint64_t highHigh = (a >> 32) * (b >> 32);
  const std::uint64_t middle = (lowLow >> 32) + (highLow & Mask) + (lowHigh & Mask);
  return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & Mask)};
}

// (high * 2^64 + low) / divisor and its remainder, for high < divisor, in
// 32-bit digits (the long division of Hacker's Delight, divlu).
constexpr std::uint64_t dividePortable(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                       std::uint64_t& remainder) {
  constexpr std::uint64_t Base = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  divisor <<= shift;
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & 0xffffffff;
  const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  const std::uint64_t bottom = low << shift;
  const std::uint64_t bottomHigh = bottom >> 32;
  const std::uint64_t bottomLow = bottom & 0xffffffff;

  std::uint64_t quotientHigh = top / divisorHigh;
  std::uint64_t rest = top - quotientHigh * divisorHigh;
  while (quotientHigh >= Base || quotientHigh * divisorLow > Base * rest + bottomHigh) {
    --quotientHigh;
    rest += divisorHigh;
    if (rest >= Base) break;
  }
  const std::uint64_t middle = top * Base + bottomHigh - quotientHigh * divisor;
  std::uint64_t quotientLow = middle / divisorHigh;
  rest = middle - quotientLow * divisorHigh;
  while (quotientLow >= Base || quotientLow * divisorLow > Base * rest + bottomLow) {
    --quotientLow;
    rest += divisorHigh;
    if (rest >= Base) break;
  }
  remainder = (middle * Base + bottomLow - quotientLow * divisor) >> shift;
  return quotientHigh * Base + quotientLow;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 NativeWide;

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) {
#if UINTPTR_MAX <= 0xffffffffu
  // A 32-bit target that has the type at all (wasm32) makes its product a
  // call to a general 128-bit routine, whose result goes through memory;
  // the halves, inline, keep the month step's chain short.
  return multiplyPortable(a, b);
#else
  const NativeWide product = static_cast<NativeWide>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#endif
}
constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) {
  const NativeWide dividend = static_cast<NativeWide>(high) << 64 | low;
  remainder = static_cast<std::uint64_t>(dividend % divisor);
  return static_cast<std::uint64_t>(dividend / divisor);
}
#else
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) { return multiplyPortable(a, b); }
constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                               std::uint64_t& remainder) {
  return dividePortable(high, low, divisor, remainder);
}
#endif

constexpr int countLeadingZeros(Wide w) {
  return w.high != 0 ? std::countl_zero(w.high) : 64 + std::countl_zero(w.low);
}
constexpr Wide shiftLeft(Wide w, int count) {
  if (count == 0) return w;
  if (count >= 64) return {w.low << (count - 64), 0};
  return {(w.high << count) | (w.low >> (64 - count)), w.low << count};
}
// w shifted right by `count`, every bit shifted out kept as a 1 in the
// lowest bit: enough to round correctly at any bit above it.
constexpr Wide shiftRightSticky(Wide w, int count) {
  if (count == 0) return w;
  if (count < 64) {
    return {w.high >> count, (w.high << (64 - count)) | (w.low >> count) |
                                 static_cast<std::uint64_t>((w.low << (64 - count)) != 0)};
  }
  if (count == 64) return {0, w.high | static_cast<std::uint64_t>(w.low != 0)};
  if (count < 128) {
    return {0, (w.high >> (count - 64)) |
                   static_cast<std::uint64_t>(((w.high << (128 - count)) | w.low) != 0)};
  }
  return {0, static_cast<std::uint64_t>((w.high | w.low) != 0)};
}

}  // namespace wide_integer

}  // namespace qv
