#pragma once
// The extended-precision format every formula computes in: a sign, a 64-bit
// significand and a 15-bit exponent, rounding to nearest with ties to even.
#include <cfloat>

namespace qv {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "Quorvandelite needs long double to be the 80-bit extended format "
              "(64-bit significand), as g++ gives it on x86-64.");

}  // namespace qv
