// The print mask: literal characters around numeric fields of "#", an
// optional "." and an optional trailing "-". Each number is formatted from
// the free format's text, so both forms show the same decimal reading.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// without a trailing sign position. The work is done on 64-bit floats and
// integers, which are quicker than the extended format. Returns the length,
// or 0 for "not here".
constexpr int MaxShortcutPositions = 12;

constexpr std::array<double, MaxShortcutPositions + 1> ExactPowersOfTen = [] {
  std::array<double, MaxShortcutPositions + 1> powers{};
  double power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// `rounded` is the value rounded to a 64-bit float; the sign and the test
// for zero are the value's own.
std::size_t fillFromWholeUnits(const MaskField& field, double rounded, bool negative, bool zero,
                               char* out) {
  const int positions = field.integerPositions + field.fractionPositions;
  if (!field.trailingSign || field.integerPositions < 1 || positions > MaxShortcutPositions)
    return 0;
  const double scaled = std::fabs(rounded) * ExactPowersOfTen[field.fractionPositions];
  // Also false for an infinity or a not-a-number.
  if (!(scaled < ExactPowersOfTen[positions])) return 0;
  // The nearest whole number: adding and taking away 1.5 * 2^52, where the
  // spacing of 64-bit floats is 1, rounds `scaled` (below 10^12) to it.
  constexpr double RoundingShift = 6755399441055744.0;
  const double nearest = (scaled + RoundingShift) - RoundingShift;
  if (!(std::fabs(scaled - nearest) <= 0x1p-10)) return 0;
  if (!(nearest < ExactPowersOfTen[positions])) return 0;
  if (nearest == 0 && !zero) return 0;
  const auto units = static_cast<std::int64_t>(nearest);

  auto whole = static_cast<std::uint64_t>(units);
  char* end = out + field.width;
  *--end = negative ? '-' : ' ';
  int fraction = field.fractionPositions;
  for (; fraction >= 2; fraction -= 2) {
    end -= 2;
    writeDigitPair(whole % 100, end);
    whole /= 100;
  }
  if (fraction == 1) {
    *--end = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  if (field.point) *--end = '.';
  end = writeDigitsBackward(whole, end);  // "0" for no whole units
  std::memset(out, ' ', static_cast<std::size_t>(end - out));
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

// A 64-bit float converts to extended precision exactly, so both kinds of
// value take the same path; a 64-bit one saves the shortcut a conversion.
template <typename Value>
void appendMasked(MaskState& state, Value value, LocationNumber location, Text& out) {
  const Text& mask = state.mask;
  const std::size_t from = state.position;
  const MaskField& field = fieldFrom(state);
  if (field.start < mask.size()) {
    // The field is written in place: characters stored one by one into a
    // scratch buffer and copied out wider would stall the copy's loads.
    const std::size_t before = out.size();
    // Most fields follow the last one at once (a schedule row's three do):
    // no call for an empty literal.
    if (field.start != from) out.append(mask, from, field.start - from);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(field.width));
    if (fillFromWholeUnits(field, static_cast<double>(value), value < 0, value == 0,
                           out.data() + at) != 0) {
      const std::size_t fieldEnd = field.start + static_cast<std::size_t>(field.width);
      if (field.following != fieldEnd) out.append(mask, fieldEnd, field.following - fieldEnd);
      state.position = field.following == mask.size() ? 0 : field.following;
      return;
    }
    out.resize(before);
  }
  out += number_text_detail::generalMaskedNumberText(state, value, location);
}

}  // namespace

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
