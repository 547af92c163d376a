#pragma once
// The extended-precision format every formula computes in: a sign, a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
#include <cfloat>
#include <cstdint>
#include <cstring>

namespace qv {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "Quorvandelite needs long double to be the 80-bit extended format "
              "(64-bit significand), as g++ gives it on x86-64.");

// The whole number nearest to x, halves to even (the rounding mode, which is
// never changed), for 0 <= x < 2^63. A C conversion would switch the x87
// control word to truncation and back, which costs more than the rest of a
// number text; instead x + 2^63 lies in [2^63, 2^64), where the format's
// 64-bit significand is exactly that whole number plus 2^63.
inline std::uint64_t nearestUint64(Extended x) {
  constexpr Extended TwoTo63 = 9223372036854775808.0L;
  const Extended shifted = x + TwoTo63;
  std::uint64_t significand = 0;
  std::memcpy(&significand, &shifted, sizeof significand);  // little-endian: bits 0-63
  return significand - (std::uint64_t{1} << 63);
}

// A whole number from 0 to below 2^53 as an integer, by way of the 64-bit
// float that holds it exactly (the SSE conversion needs no control word).
inline std::uint64_t smallWholeToUint64(Extended whole) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<double>(whole)));
}

}  // namespace qv
