#pragma once
// The extended-precision format every formula computes in: a sign, a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace qv {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "Quorvandelite needs long double to be the 80-bit extended format "
              "(64-bit significand), as g++ gives it on x86-64.");

// The whole number nearest to x, halves to even (the rounding mode, which is
// never changed), for 0 <= x < 2^63. A C conversion would switch the x87
// control word to truncation and back; the library's llrint stores the
// value as an integer in the mode in force, with no switch.
inline std::uint64_t nearestUint64(Extended x) {
  return static_cast<std::uint64_t>(std::llrint(x));
}

// A whole number from 0 to below 2^53 as an integer, by way of the 64-bit
// float that holds it exactly (the SSE conversion needs no control word).
inline std::uint64_t smallWholeToUint64(Extended whole) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<double>(whole)));
}

}  // namespace qv
