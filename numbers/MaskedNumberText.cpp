// The print mask: literal characters around numeric fields of "#", an
// optional "." and an optional trailing "-". Each number is formatted from
// the free format's text, so both forms show the same decimal reading.
#include "numbers/MaskedNumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "numbers/ArithmeticServices.h"
#include "numbers/NumberText.h"
#include "numbers/PowersOfTen.h"
#include "numbers/WholeDigits.h"

namespace qv {
namespace {

// A number read back from its free-format text: all its digits without the
// point, `integerDigits` of them before it.
struct DecimalReading {
  std::string digits;
  int integerDigits = 0;
  int fractionDigits = 0;
  bool negative = false;
};

// Below this exponent a value shows as zero.
constexpr int SmallestShownExponent = -36;

bool fieldStartsAt(const Text& mask, std::size_t i) {
  if (i >= mask.size()) return false;
  return mask[i] == '#' || (mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#');
}

std::size_t nextField(const Text& mask, std::size_t from) {
  while (from < mask.size() && !fieldStartsAt(mask, from)) ++from;
  return from;
}

MaskField readField(const Text& mask, std::size_t start) {
  MaskField field;
  std::size_t i = start;
  for (; i < mask.size() && mask[i] == '#'; ++i) ++field.integerPositions;
  if (i < mask.size() && mask[i] == '.') {
    field.point = true;
    for (++i; i < mask.size() && mask[i] == '#'; ++i) ++field.fractionPositions;
  }
  if (i < mask.size() && mask[i] == '-') {
    field.trailingSign = true;
    ++i;
  }
  field.width = static_cast<int>(i - start);
  field.start = start;
  field.following = nextField(mask, i);
  return field;
}

// The field that the next number fills, read once for each position of each
// mask.
const MaskField& fieldFrom(MaskState& state) {
  if (state.fieldReadFrom != state.position) {
    state.field = readField(state.mask, nextField(state.mask, state.position));
    state.fieldReadFrom = state.position;
  }
  return state.field;
}

// Reads the free-format text back and moves its point by its exponent.
DecimalReading readFreeText(const Text& free) {
  DecimalReading r;
  std::size_t i = 1;  // past the sign position
  r.negative = free[0] == '-';
  bool afterPoint = false;
  int exponent = 0;
  for (; i < free.size() && free[i] != ' '; ++i) {
    const char c = free[i];
    if (c == '.') {
      afterPoint = true;
    } else if (c == 'E') {
      exponent = std::stoi(free.substr(i + 1));
      break;
    } else {
      r.digits += c;
      ++(afterPoint ? r.fractionDigits : r.integerDigits);
    }
  }
  if (exponent < SmallestShownExponent) return DecimalReading{"0", 1, 0, false};
  r.integerDigits += exponent;
  r.fractionDigits -= exponent;
  if (r.integerDigits < 0) {
    r.digits.insert(0, static_cast<std::size_t>(-r.integerDigits), '0');
    r.integerDigits = 0;
  }
  if (r.fractionDigits < 0) {
    r.digits.append(static_cast<std::size_t>(-r.fractionDigits), '0');
    r.fractionDigits = 0;
  }
  return r;
}

// Fits the fraction to `positions` digits, rounding half up on the decimal
// digits themselves and carrying through nines.
void fitFraction(DecimalReading& r, int positions) {
  if (r.fractionDigits <= positions) {
    r.digits.append(static_cast<std::size_t>(positions - r.fractionDigits), '0');
    r.fractionDigits = positions;
    return;
  }
  const std::size_t kept = static_cast<std::size_t>(r.integerDigits + positions);
  const bool roundUp = r.digits[kept] >= '5';
  r.digits.resize(kept);
  r.fractionDigits = positions;
  if (!roundUp) return;
  std::size_t i = kept;
  for (; i > 0 && r.digits[i - 1] == '9'; --i) r.digits[i - 1] = '0';
  if (i > 0) {
    ++r.digits[i - 1];
  } else {
    r.digits.insert(0, 1, '1');
    ++r.integerDigits;
  }
}

// Leading zeros of the integer digits hold no information ("0" of zero).
void dropLeadingZeros(DecimalReading& r) {
  std::size_t zeros = 0;
  while (static_cast<int>(zeros) < r.integerDigits && r.digits[zeros] == '0') ++zeros;
  r.digits.erase(0, zeros);
  r.integerDigits -= static_cast<int>(zeros);
}

// The field filled with the reading; empty when it does not fit. Without a
// trailing sign position a minus takes an integer position, in front.
Text fillField(const MaskField& field, const DecimalReading& r) {
  const bool leadingMinus = r.negative && !field.trailingSign;
  const int needed = r.integerDigits + (leadingMinus ? 1 : 0);
  if (needed > field.integerPositions) return Text{};
  const bool zeroDigit = r.integerDigits == 0 && needed < field.integerPositions;
  Text text(static_cast<std::size_t>(field.integerPositions - needed - (zeroDigit ? 1 : 0)), ' ');
  if (leadingMinus) text += '-';
  if (zeroDigit) text += '0';
  text.append(r.digits, 0, static_cast<std::size_t>(r.integerDigits));
  if (field.point) {
    text += '.';
    text.append(r.digits, static_cast<std::size_t>(r.integerDigits), std::string::npos);
  }
  if (field.trailingSign) text += r.negative ? '-' : ' ';
  return text;
}

// The shortcut for a value that is, within a hair, a whole number of units
// of the field's last position (every money value of the schedule: cents
// divided by 100). It writes those units straight into the field, which is
// exactly what the general rule gives, because, with I + F <= 12 integer and
// fraction positions (so |v| * 10^F < 10^12):
// - v and |v| * 10^F are each rounded once to a 64-bit float, 2 * 2^-53 of
//   10^12 at most: `scaled` is within 0.00023 of |v| * 10^F, and the
//   nearest whole number `units` within 2^-10 of `scaled`, so |v| is within 0.0013 * 10^-F of
//   units * 10^-F;
// - the free format reads |v| to 16 significant digits within 0.51 of the
//   16th digit: at most 0.000051 * 10^-F;
// - so the free text's value lies well within 0.5 * 10^-F of
//   units * 10^-F, and rounding its digits half up to F places gives
//   exactly `units`.
// Zero units of a value that is not zero (where the sign may be dropped) and
// units that overflow the field are left to the general rule, as is a field
// without a trailing sign position or with more than 8 integer or fraction
// positions.
// The work is done on 64-bit floats and integers, which are quicker than the
// extended format, and the digits are made all at once as bytes of a word
// and stored a word at a time: `out` has room for ShortcutSlack characters
// beyond the field, which are left with no meaning. Returns the length, or 0
// for "not here".
constexpr int MaxShortcutPositions = 12;
constexpr int MaxShortcutDigits = 8;  // integer or fraction positions: a word's bytes
constexpr std::size_t ShortcutSlack = 8;

constexpr std::array<double, MaxShortcutPositions + 1> ExactPowersOfTen = [] {
  std::array<double, MaxShortcutPositions + 1> powers{};
  double power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

static_assert(std::endian::native == std::endian::little,
              "the digits' bytes are stored in the order of a little-endian word");

constexpr std::uint64_t DigitZeros = 0x3030303030303030;   // '0' in every byte
constexpr std::uint64_t ZeroToBlank = 0x1010101010101010;  // '0' - ' ' in every byte

// The lowest `count` bytes of a word set, 0 to 8 of them.
constexpr std::uint64_t lowBytes(int count) {
  return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

void storeWord(char* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// Sixteen digit codes, the first in the lowest byte of `first`.
struct SixteenDigits {
  std::uint64_t first;
  std::uint64_t last;
  // The eight digits from digit `start` (0-16) on; past the sixteenth, 0.
  std::uint64_t from(int start) const {
    if (start >= 16) return 0;
    if (start >= 8) return last >> (8 * (start - 8));
    if (start == 0) return first;
    return first >> (8 * start) | last << (8 * (8 - start));
  }
};

// `rounded` is the value rounded to a 64-bit float; the sign and the test
// for zero are the value's own.
[[gnu::always_inline]] inline std::size_t fillFromWholeUnits(const MaskField& field, double rounded,
                                                             bool negative, bool zero, char* out) {
  const int integer = field.integerPositions;
  const int fraction = field.fractionPositions;
  const int positions = integer + fraction;
  if (!field.trailingSign || integer < 1 || integer > MaxShortcutDigits ||
      fraction > MaxShortcutDigits || positions > MaxShortcutPositions)
    return 0;
  const double scaled = std::fabs(rounded) * ExactPowersOfTen[fraction];
  // Also false for an infinity or a not-a-number.
  if (!(scaled < ExactPowersOfTen[positions])) return 0;
  // The nearest whole number: adding and taking away 1.5 * 2^52, where the
  // spacing of 64-bit floats is 1, rounds `scaled` (below 10^12) to it.
  constexpr double RoundingShift = 6755399441055744.0;
  static_assert(FLT_EVAL_METHOD == 0, "the shift rounds only if sums of doubles stay doubles");
  const double nearest = (scaled + RoundingShift) - RoundingShift;
  if (!(std::fabs(scaled - nearest) <= 0x1p-10)) return 0;
  if (!(nearest < ExactPowersOfTen[positions])) return 0;
  if (nearest == 0 && !zero) return 0;
  const auto units = static_cast<std::uint64_t>(nearest);

  // The units' sixteen digits (below 10^12: the first four are zeros) in
  // two words; the field's digits are the last `positions` of them.
  constexpr std::uint32_t EightDigits = 100000000;
  // Below 10^8 (nearly every figure) the first eight are zeros: one split
  // less on the way to the digits.
  const SixteenDigits digits =
      units < EightDigits
          ? SixteenDigits{0, eightDigitCodes(static_cast<std::uint32_t>(units))}
          : SixteenDigits{eightDigitCodes(static_cast<std::uint32_t>(units / EightDigits)),
                          eightDigitCodes(static_cast<std::uint32_t>(units % EightDigits))};
  const std::uint64_t whole = digits.from(16 - positions) & lowBytes(integer);
  // The zeros in front become blanks; the last integer position keeps its
  // digit ("0" for no whole units).
  const int leadingZeros =
      whole == 0 ? integer - 1 : std::min(std::countr_zero(whole) / 8, integer - 1);
  storeWord(out, whole + DigitZeros - (ZeroToBlank & lowBytes(leadingZeros)));
  char* at = out + integer;
  if (field.point) {
    *at++ = '.';
    storeWord(at, digits.from(16 - fraction) + DigitZeros);
    at += fraction;
  }
  *at = negative ? '-' : ' ';
  return static_cast<std::size_t>(field.width);
}

}  // namespace

void startMask(MaskState& state, std::string_view mask) {
  if (state.mask != mask) {
    state.mask.assign(mask);
    state.fieldReadFrom = MaskState::NothingRead;
  }
  state.position = 0;
}

namespace {

// The shortcut's text (the literals before the field, the field and the
// literals up to the next one) written at `out`, when it has `room` for it
// and the slack beyond; the mask then moves on. 0, with nothing moved, when
// the shortcut does not apply: the general rule writes the text. A 64-bit
// float converts to extended precision exactly, so both kinds of value take
// the same path; a 64-bit one saves the shortcut a conversion.
template <typename Value>
std::size_t writeShortcutText(MaskState& state, Value value, char* out, std::size_t room) {
  const Text& mask = state.mask;
  const std::size_t from = state.position;
  const MaskField& field = fieldFrom(state);
  if (field.start >= mask.size()) return 0;
  const std::size_t fieldEnd = field.start + static_cast<std::size_t>(field.width);
  const std::size_t size = field.following - from;
  if (size + ShortcutSlack > room) return 0;
  // Most fields follow the last one at once (a schedule row's three do): no
  // call for an empty literal.
  if (field.start != from) std::memcpy(out, mask.data() + from, field.start - from);
  if (fillFromWholeUnits(field, static_cast<double>(value), value < 0, value == 0,
                         out + (field.start - from)) == 0)
    return 0;
  if (field.following != fieldEnd)
    std::memcpy(out + (fieldEnd - from), mask.data() + fieldEnd, field.following - fieldEnd);
  state.position = field.following == mask.size() ? 0 : field.following;
  return size;
}

// Out of line, so that the shortcut's caller keeps a small frame.
[[gnu::noinline]] void writeGeneralMaskedText(MaskState& state, Extended value,
                                              LocationNumber location, FigureText& out) {
  const Text text = number_text_detail::generalMaskedNumberText(state, value, location);
  if (text.size() > FigureText::Capacity)
    throw std::length_error("a masked number's text longer than its buffer");
  out.assign(text);
}

template <typename Value>
void appendMasked(MaskState& state, Value value, LocationNumber location, Text& out) {
  // Written on the stack and appended: room in `out` for the shortcut's
  // slack would take a new text off the short-string buffer onto the heap.
  char text[64];
  const std::size_t written = writeShortcutText(state, value, text, sizeof text);
  if (written != 0) {
    out.append(text, written);
    return;
  }
  out += number_text_detail::generalMaskedNumberText(state, value, location);
}

}  // namespace

void writeMaskedNumberText(MaskState& state, double value, LocationNumber location,
                           FigureText& out) {
  writeMaskedNumberTexts(state, std::span(&value, 1), location, std::span(&out, 1));
}

void writeMaskedNumberTexts(MaskState& state, std::span<const double> values,
                            LocationNumber location, std::span<FigureText> out) {
  // One call for a row's fields: the loop keeps the mask state at hand.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t written =
        writeShortcutText(state, values[i], out[i].room(), FigureText::Capacity);
    if (written != 0) {
      out[i].setSize(written);
    } else {
      writeGeneralMaskedText(state, values[i], location, out[i]);
    }
  }
}

void appendMaskedNumberText(MaskState& state, Extended value, LocationNumber location, Text& out) {
  appendMasked(state, value, location, out);
}

void appendMaskedNumberText(MaskState& state, double value, LocationNumber location, Text& out) {
  appendMasked(state, value, location, out);
}

Text maskedNumberText(MaskState& state, Extended value, LocationNumber location) {
  Text text;
  appendMaskedNumberText(state, value, location, text);
  return text;
}

namespace number_text_detail {

Text generalMaskedNumberText(MaskState& state, Extended value, LocationNumber location) {
  char freeChars[NumberTextCapacity];
  const Text free(freeChars, writeGeneralNumberText(value, location, freeChars));
  const Text& mask = state.mask;
  // A mask without any numeric field cannot format a number.
  if (nextField(mask, 0) == mask.size())
    raiseRuntimeError(ErrorNumber::IllegalFunctionCall, location);

  const std::size_t start = nextField(mask, state.position);
  Text result = mask.substr(state.position, start - state.position);
  const MaskField field = readField(mask, start);

  DecimalReading reading = readFreeText(free);
  fitFraction(reading, field.fractionPositions);
  dropLeadingZeros(reading);
  const Text filled = fillField(field, reading);
  if (filled.empty()) {
    // Too wide: "%" and the free text, unrounded, without its leading blank.
    result += '%';
    result.append(free, free[0] == ' ' ? 1 : 0, std::string::npos);
  } else {
    result += filled;
  }

  // The literals up to the next field follow the number; at the mask's end
  // the next number starts again from its beginning.
  const std::size_t fieldEnd = start + static_cast<std::size_t>(field.width);
  const std::size_t following = nextField(mask, fieldEnd);
  result.append(mask, fieldEnd, following - fieldEnd);
  state.position = following == mask.size() ? 0 : following;
  return result;
}

}  // namespace number_text_detail
}  // namespace qv
