#pragma once
// The decimal digits of a whole number, written into a caller's buffer: one
// writer for the free format and the mask.
#include <cstdint>

namespace qv {

// The number of decimal digits of `whole`, at least one.
inline int wholeDigitCount(std::uint64_t whole) {
  int count = 1;
  for (std::uint64_t limit = 10; count < 20 && whole >= limit; limit *= 10) ++count;
  return count;
}

// Writes the digits of `whole` (at least one, most significant first, up to
// 20) to `out`; returns how many. Written in place from the last digit: a
// digit stored through a scratch buffer and read back wider stalls the load.
inline int writeWholeDigits(std::uint64_t whole, char* out) {
  const int count = wholeDigitCount(whole);
  char* end = out + count;
  do {
    *--end = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  return count;
}

}  // namespace qv
