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
