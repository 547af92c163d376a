#pragma once
// The free number format: values become texts, with no screen involved (the
// print mask is MaskedNumberText.h).
#include <cstddef>
#include <cstdint>

#include "base/RuntimeError.h"
#include "base/Text.h"
#include "numbers/Extended.h"

namespace qv {

// The free format: sign position, up to 16 significant digits, one blank.
// A value that is not finite raises error 6 at `location`.
Text numberText(Extended value, LocationNumber location);

// Room for any free-format text, an extended value's four-digit exponent
// included.
constexpr std::size_t NumberTextCapacity = 40;
// The free format written into `out` (NumberTextCapacity characters of
// room), with no heap; returns its length.
std::size_t writeNumberText(Extended value, LocationNumber location, char* out);
// The same for a 16-bit integer field (a month), which is always all its
// digits.
std::size_t writeNumberText(std::int16_t value, char* out);

// The general rule alone, without the shortcut that the functions above take
// for the whole numbers a schedule prints; the tests hold the shortcut to it.
namespace number_text_detail {
std::size_t writeGeneralNumberText(Extended value, LocationNumber location, char* out);
// round(e2 log10 2), the decade of a value whose leading bit is 2^e2, for
// the binary exponent of any nonzero extended value (-16445 to 16383):
// log10 2 in 48-bit fixed point is good to 3 * 10^-11 over that range,
// while no e2 there is within 7 * 10^-6 of a half.
constexpr int nearestDecimalExponent(int e2) {
  constexpr std::int64_t Log10Of2 = 84732411018728;  // log10 2 * 2^48, rounded
  constexpr std::int64_t Half = std::int64_t{1} << 47;
  // An arithmetic shift: the floor, for negative e2 too.
  return static_cast<int>((e2 * Log10Of2 + Half) >> 48);
}
}  // namespace number_text_detail

}  // namespace qv
