#include "numbers/NumberReader.h"

#include <algorithm>
#include <cstdint>

#include "numbers/DecimalToExtended.h"

namespace qv {
namespace {

constexpr int LargestExponent = 324;
constexpr int SmallestScale = -LargestDecimalScale;
constexpr int LargestScale = LargestDecimalScale;
constexpr std::uint32_t LargestRadixValue = 65535;
constexpr int NoDigit = 99;

// Reads a line from a position; past the end it sees -1.
class LineReader {
 public:
  LineReader(const InputLine& line, int position) : line_(line), position_(position) {}

  int peek() const {
    if (position_ < 0 || position_ >= line_.length) return -1;
    return line_.characters[static_cast<std::size_t>(position_)];
  }
  void advance() { ++position_; }
  int position() const { return position_; }

 private:
  const InputLine& line_;
  int position_;
};

constexpr bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr int upperCase(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// 0-9, then the letters A-Z (either case) as 10-35.
constexpr int digitValue(int c) {
  if (isDigit(c)) return c - '0';
  c = upperCase(c);
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return NoDigit;
}

void skipBlanks(LineReader& in) {
  while (isBlank(in.peek())) in.advance();
}

// [sign] digits [. digits] [E|D [sign] digits], letters in either case.
Extended readDecimal(LineReader& in, NumberForm& form) {
  form = NumberForm::Incomplete;
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.advance();
    // The sign belongs to the number only when a digit or the point follows
    // at once.
    if (!isDigit(in.peek()) && in.peek() != '.') return 0;
  }

  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionDigits = 0;
  auto takeDigit = [&] {
    // Beyond 18 digits the value is 0 anyway; stop adding so nothing wraps.
    if (digitCount < MaxMantissaDigits) digits = digits * 10 + (in.peek() - '0');
    ++digitCount;
    in.advance();
  };
  while (isDigit(in.peek())) takeDigit();
  bool point = false;
  if (in.peek() == '.') {
    point = true;
    in.advance();
    for (; isDigit(in.peek()); ++fractionDigits) takeDigit();
  }
  if (digitCount == 0 && !point) {
    form = NumberForm::Missing;  // not a number at all
    return 0;
  }
  bool valid = digitCount > 0 && digitCount <= MaxMantissaDigits;

  int exponent = 0;
  const int letter = upperCase(in.peek());
  if (letter == 'E' || letter == 'D') {
    in.advance();
    bool negativeExponent = false;
    if (in.peek() == '+' || in.peek() == '-') {
      negativeExponent = in.peek() == '-';
      in.advance();
    }
    // "12E" and "2DAYS": the letter is taken, and without digits the value
    // is 0.
    if (!isDigit(in.peek())) valid = false;
    for (; isDigit(in.peek()); in.advance()) {
      // Held just above the limit, so a long run of digits cannot overflow.
      exponent = std::min(exponent * 10 + (in.peek() - '0'), LargestExponent + 1);
    }
    if (exponent > LargestExponent) valid = false;
    if (negativeExponent) exponent = -exponent;
  }

  const int scale = exponent - fractionDigits;
  if (!valid || scale < SmallestScale || scale > LargestScale) return 0;
  form = NumberForm::Complete;
  // Zero has no sign: "-0" reads as 0.
  if (digits == 0) return 0;
  // Rounded once: exact wherever 64 bits of significand hold the value,
  // which covers every power of ten up to 10^27, and the best possible
  // elsewhere.
  const Extended magnitude = decimalToExtended(digits, scale);
  return negative ? -magnitude : magnitude;
}

// & [H|O|Q|B] digits: an unsigned 16-bit pattern read as two's complement.
Extended readRadix(LineReader& in, NumberForm& form) {
  in.advance();  // the "&"
  int radix = 8;
  switch (upperCase(in.peek())) {
    case 'H':
      radix = 16;
      in.advance();
      break;
    case 'O':
    case 'Q': in.advance(); break;
    case 'B':
      radix = 2;
      in.advance();
      break;
    default: break;  // a bare "&" is octal, and the character stays
  }
  std::uint32_t value = 0;
  int digitCount = 0;
  for (; digitValue(in.peek()) < radix; in.advance(), ++digitCount) {
    // Held just above the limit, so no run of digits can wrap.
    value = std::min<std::uint32_t>(value * radix + digitValue(in.peek()), LargestRadixValue + 1);
  }
  form =
      digitCount == 0 || value > LargestRadixValue ? NumberForm::Incomplete : NumberForm::Complete;
  if (form == NumberForm::Incomplete) return 0;
  return value > 32767 ? static_cast<Extended>(value) - 65536 : static_cast<Extended>(value);
}

}  // namespace

Extended parseNumber(InputLine& line) {
  NumberForm form;
  return parseNumber(line, form);
}

Extended parseNumber(InputLine& line, NumberForm& form) {
  LineReader in(line, line.readPosition);
  skipBlanks(in);
  const Extended value = in.peek() == '&' ? readRadix(in, form) : readDecimal(in, form);
  // Past the number, its blanks and one comma with the blanks after it, so
  // that a further call takes the next number of a list.
  skipBlanks(in);
  if (in.peek() == ',') {
    in.advance();
    skipBlanks(in);
  }
  line.readPosition = in.position();
  return value;
}

InputLine inputLineOf(std::string_view text) {
  InputLine line;
  line.length = static_cast<int>(std::min(text.size(), line.characters.size()));
  for (int i = 0; i < line.length; ++i)
    line.characters[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
  return line;
}

Extended parseNumberText(const Text& text) {
  InputLine line = inputLineOf(text);
  return parseNumber(line);
}

}  // namespace qv
