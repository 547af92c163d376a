#pragma once
// A decimal number made extended: digits x 10^scale, rounded once to
// nearest (ties to even), in integers, as the library's decimal conversion
// rounds it but with no library and no locale.
#include <cstdint>

#include "numbers/Extended.h"

namespace qv {

// The largest scale either way: the reader's range, 1E-306 to below 1E324,
// lies well inside the extended format, so nothing overflows or underflows.
constexpr int LargestDecimalScale = 306;

// digits x 10^scale for 1 <= digits < 10^18 and |scale| <= 306.
Extended decimalToExtended(std::uint64_t digits, int scale);

}  // namespace qv
