// The print mask: literal characters around numeric fields of "#", an
// optional "." and an optional trailing "-". Each number is formatted from
// the free format's text, so both forms show the same decimal reading.
#include <string>

#include "numbers/NumberText.h"

namespace qv {
namespace {

struct MaskField {
  int integerPositions = 0;
  bool point = false;
  int fractionPositions = 0;
  bool trailingSign = false;
  int width = 0;
};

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
  return field;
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

}  // namespace

void startMask(MaskState& state, const Text& mask) {
  state.mask = mask;
  state.position = 0;
}

Text maskedNumberText(MaskState& state, Extended value, LocationNumber location) {
  const Text free = numberText(value, location);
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

}  // namespace qv
