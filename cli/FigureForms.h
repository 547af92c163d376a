#pragma once
// The screen's number texts turned into fields of the command line's output,
// keeping every digit: only the blanks that lay a number out on the screen,
// the mask's overflow mark and the mask's trailing sign position change.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/FigureText.h"
#include "numbers/WholeDigits.h"

namespace qv {

// A free-format text without its sign blank and its trailing blank:
// " 879.16 " -> "879.16", "-81.44 " -> "-81.44", " .5 " -> ".5".
std::string_view plainNumber(std::string_view freeText);

// A mask field without its padding, the sign in front: "    1234.50-" ->
// "-1234.50". A value too wide for the field shows on the screen as "%" and
// its free-format text, unrounded; here it is that text without the mark:
// "%-123456789 " -> "-123456789".
struct PlainMasked {
  bool negative = false;
  std::string_view digits;  // with the point, without any sign
};
PlainMasked plainMasked(std::string_view maskedText);

// The plain form of a figure's text written at `out`, which has room for
// the text's size (the plain form is never longer); returns the end.
char* writePlainNumber(char* out, std::string_view freeText);
char* writePlainMasked(char* out, std::string_view maskedText);

// Shortcuts for a schedule's rows, which give the very characters of the
// plain forms above without making the screen's texts (the tests hold them
// to those forms):
// - a money value in cents (0 to 99999999.99 dollars, the mask field's
//   range) that is within 2^-11 of a whole number, or 0, shown (cents / 100,
//   as a row shows it) through the mask: those whole cents as digits with
//   the point before the last two ("0.05", "9204.17"). The mask's own
//   shortcut for values within 2^-10 of its field's units gives the same
//   digits: cents / 100, rounded, times 100 stays within 2^-10 of them.
//   `plainCentsOf` says whether a value of cents is one, and gives its
//   whole cents.
// - a whole number from 0 to 99999999 (a month) in the free format: its
//   digits.
// Each writer may store up to 8 characters at `out` and more, of which those
// past the returned end mean nothing: `out` needs room for 16.

static_assert(std::endian::native == std::endian::little,
              "the digits' bytes are stored in the order of a little-endian word");

namespace figure_forms_detail {
// For a double with its sign bit clear, the order of the bits is that of
// the values: one comparison keeps 0 to below 10^10 - 1 and leaves out a
// negative value, a negative 0 (whose mask text might carry a sign), and
// NaN.
inline bool inPlainCentsRange(double cents) {
  constexpr auto Limit = std::bit_cast<std::uint64_t>(1e10 - 1);
  return std::bit_cast<std::uint64_t>(cents) < Limit;
}
// Below 10^10 the signed conversion is exact, and one instruction.
inline std::uint64_t wholeOf(double wholeCents) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(wholeCents));
}
}  // namespace figure_forms_detail

inline bool plainCentsOf(double cents, std::uint64_t& whole) {
  if (!figure_forms_detail::inPlainCentsRange(cents)) return false;
  // Adding and taking away 1.5 * 2^52 rounds a value below 2^51 to the
  // nearest whole number (with no wider intermediate).
  static_assert(FLT_EVAL_METHOD == 0);
  constexpr double RoundingShift = 6755399441055744.0;
  const double nearest = (cents + RoundingShift) - RoundingShift;
  if (!(std::fabs(cents - nearest) <= 0x1p-11)) return false;
  whole = figure_forms_detail::wholeOf(nearest);
  // Less than a cent above 0 is left to the mask, which decides its sign.
  return whole != 0 || std::bit_cast<std::uint64_t>(cents) == 0;
}

// The same for a value known to be a whole number (a month run in whole
// cents): only the range and the sign are left to check.
inline bool plainCentsOfWhole(double wholeCents, std::uint64_t& whole) {
  if (!figure_forms_detail::inPlainCentsRange(wholeCents)) return false;
  whole = figure_forms_detail::wholeOf(wholeCents);
  return true;
}

inline char* writePlainWhole(char* out, std::uint32_t whole) {
  // A month has at most four digits but in the longest loans: a pair or
  // two from the table.
  if (whole < 100) {
    if (whole < 10) {
      *out = static_cast<char>('0' + whole);
      return out + 1;
    }
    writeDigitPair(whole, out);
    return out + 2;
  }
  if (whole < 10000) {
    const std::uint32_t high = whole / 100;
    if (high < 10) {
      *out++ = static_cast<char>('0' + high);
    } else {
      writeDigitPair(high, out);
      out += 2;
    }
    writeDigitPair(whole - high * 100, out);
    return out + 2;
  }
  // Eight digits at once, then the leading zeros shifted out (the first
  // digit is the word's lowest byte).
  const std::uint64_t codes = eightDigitCodes(whole);
  const int leadingZeros = std::countr_zero(codes) / 8;
  const std::uint64_t digits = (codes + 0x3030303030303030) >> (8 * leadingZeros);
  std::memcpy(out, &digits, sizeof digits);
  return out + (8 - leadingZeros);
}

inline char* writePlainCents(char* out, std::uint64_t cents) {
  const std::uint64_t dollars = cents / 100;
  char* const point = writePlainWhole(out, static_cast<std::uint32_t>(dollars));
  *point = '.';
  writeDigitPair(cents - dollars * 100, point + 1);
  return point + 3;
}

// What a record's field holds, and so how it is written: a figure's text in
// the free format or through the money mask (each written in its plain form
// above), a whole number, or words.
enum class FieldForm : std::uint8_t { Free, Masked, Integer, Text };

// The plain form of a figure's text (Free or Masked), written at `out` as
// above or appended to `out`.
inline char* writePlainFigure(char* out, FieldForm form, std::string_view text) {
  return form == FieldForm::Masked ? writePlainMasked(out, text) : writePlainNumber(out, text);
}
void appendPlainFigure(std::string& out, FieldForm form, std::string_view text);

// A plain number as a JSON number with the same digits: JSON needs a digit
// before the point, so ".5" -> "0.5" and "-.5" -> "-0.5"; nothing else changes.
// Written at `out`, which has room for one more character than the plain
// number; returns the end.
char* writeJsonNumber(char* out, std::string_view plain);

// The decimal digits of a whole number.
void appendInteger(std::string& out, std::int64_t value);

}  // namespace qv
