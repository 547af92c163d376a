#pragma once
// The decimal digits of a whole number, written into a caller's buffer from
// the last digit, two at a time: one writer for the free format and the mask.
#include <array>
#include <cstdint>
#include <cstring>

namespace qv {

namespace whole_digits_detail {
// "00", "01", ... "99".
constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
}  // namespace whole_digits_detail

// Writes `pair` (0-99) as two digits at `at`.
inline void writeDigitPair(std::uint64_t pair, char* at) {
  std::memcpy(at, &whole_digits_detail::DigitPairs[2 * pair], 2);
}

// Writes the digits of `whole` (at least one: "0" for 0) so that they end just
// before `end`; returns where they begin. Four digits a step, whose two
// pairs do not wait for each other.
inline char* writeDigitsBackward(std::uint64_t whole, char* end) {
  while (whole >= 10000) {
    const std::uint64_t four = whole % 10000;
    whole /= 10000;
    end -= 4;
    writeDigitPair(four / 100, end);
    writeDigitPair(four % 100, end + 2);
  }
  if (whole >= 100) {
    end -= 2;
    writeDigitPair(whole % 100, end);
    whole /= 100;
  }
  if (whole >= 10) {
    end -= 2;
    writeDigitPair(whole, end);
  } else {
    *--end = static_cast<char>('0' + whole);
  }
  return end;
}

// The eight decimal digits of `n` (below 10^8, with its leading zeros) as
// byte values 0-9 in one word, the first digit in the lowest byte: on a
// little-endian machine, the digits in the order of a text once '0' is added
// to each byte. Both halves, and then both pairs of each half, are split at
// once, by multiplications that no lane overflows.
[[gnu::always_inline]] constexpr std::uint64_t eightDigitCodes(std::uint32_t n) {
  // Lanes of 32 bits: the first four digits, then the last four.
  std::uint64_t x = n / 10000 | std::uint64_t{n % 10000} << 32;
  // Each lane (below 10^4) divided by 100: lanes of 16 bits.
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007F;
  x = hundreds | (x - hundreds * 100) << 16;
  // Each 16-bit lane (below 100) divided by 10: lanes of 8 bits.
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000F;
  return tens | (x - tens * 10) << 8;
}

// The number of decimal digits of `whole`, at least one.
inline int wholeDigitCount(std::uint64_t whole) {
  int count = 1;
  for (std::uint64_t limit = 10; count < 20 && whole >= limit; limit *= 10) ++count;
  return count;
}

// Writes the digits of `whole` (at least one, most significant first, up to
// 20) to `out`; returns how many.
inline int writeWholeDigits(std::uint64_t whole, char* out) {
  const int count = wholeDigitCount(whole);
  writeDigitsBackward(whole, out + count);
  return count;
}

}  // namespace qv
