#include "numbers/NumberText.h"

#include <cstring>

#include "numbers/ArithmeticServices.h"
#include "numbers/PowersOfTen.h"
#include "numbers/WholeDigits.h"

namespace qv {
namespace {

// The decimal reading of a nonzero magnitude: `count` digits (1 to 17, most
// significant first) times 10^exponent.
struct DecimalDigits {
  char digits[20];
  int count = 0;
  int exponent = 0;
};

constexpr Extended TenTo15 = std::uint64_t{1000000000000000};
constexpr Extended TenTo16 = std::uint64_t{10000000000000000};

// magnitude * 10^n, rounded to 64 bits. Outside the table (only extended
// values beyond the 64-bit float range get there) the power is applied in
// steps, each rounded: the last bit may differ from one rounding.
Extended timesPowerOfTen(Extended magnitude, int n) {
  while (n > MaxTablePower) {
    magnitude *= tablePowerOfTen(MaxTablePower);
    n -= MaxTablePower;
  }
  while (n < MinTablePower) {
    magnitude *= tablePowerOfTen(MinTablePower);
    n -= MinTablePower;
  }
  return magnitude * tablePowerOfTen(n);
}

DecimalDigits decimalDigits(Extended magnitude) {
  DecimalDigits d;
  const int k0 = number_text_detail::nearestDecimalExponent(binaryExponent(magnitude));
  if (k0 >= 0 && k0 <= 15 && floorExtended(magnitude) == magnitude) {
    d.count = writeWholeDigits(nearestUint64(magnitude), d.digits);
    return d;
  }
  int n = 15 - k0;
  Extended y = timesPowerOfTen(magnitude, n);
  // k0 is within half a decade of the truth, so one step brings y into
  // [10^15, 10^16].
  if (y > TenTo16) {
    y = y / 10;
    --n;
  } else if (y < TenTo15) {
    y = y * 10;
    ++n;
  }
  d.count = writeWholeDigits(nearestUint64(y), d.digits);  // a half to the even one
  d.exponent = -n;
  return d;
}

// Drops zeros at the end of the digits after a point, then a bare point.
char* trimFraction(char* begin, char* end) {
  while (end > begin && end[-1] == '0') --end;
  if (end > begin && end[-1] == '.') --end;
  return end;
}

char* writeExponent(char* out, int power) {
  *out++ = 'E';
  *out++ = power < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::uint64_t>(power < 0 ? -power : power);
  if (magnitude >= 1000) return out + writeWholeDigits(magnitude, out);  // extended only
  *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The digits laid out by their exponent; returns the end of the text.
char* layOut(const DecimalDigits& d, char* out) {
  const int m = d.count;
  const int e = d.exponent;
  if (e == 0) {
    std::memcpy(out, d.digits, m);
    return out + m;
  }
  if (e < 0 && -e <= 16) {
    char* const start = out;
    if (m > -e) {
      std::memcpy(out, d.digits, m + e);
      out += m + e;
      *out++ = '.';
      std::memcpy(out, d.digits + m + e, -e);
      out += -e;
    } else {
      *out++ = '.';
      std::memset(out, '0', -e - m);
      out += -e - m;
      std::memcpy(out, d.digits, m);
      out += m;
    }
    return trimFraction(start, out);
  }
  char* const start = out;
  *out++ = d.digits[0];
  if (m > 1) {
    *out++ = '.';
    std::memcpy(out, d.digits + 1, m - 1);
    out = trimFraction(start, out + m - 1);
  }
  return writeExponent(out, m - 1 + e);
}

}  // namespace

namespace number_text_detail {

std::size_t writeGeneralNumberText(Extended value, LocationNumber location, char* out) {
  if (!isFinite(value)) raiseRuntimeError(ErrorNumber::Overflow, location);
  char* const start = out;
  *out++ = value < 0 ? '-' : ' ';
  if (value == 0) {
    *out++ = '0';
  } else {
    out = layOut(decimalDigits(absoluteValue(value)), out);
  }
  *out++ = ' ';
  return static_cast<std::size_t>(out - start);
}

}  // namespace number_text_detail

std::size_t writeNumberText(Extended value, LocationNumber location, char* out) {
  // A whole number from 1 to below 2^52 in magnitude always takes the
  // whole-number path (its k0 is 0 to 15) and is all its digits: the month
  // numbers and most money in cents come this way.
  constexpr Extended TwoTo52 = std::uint64_t{1} << 52;
  const Extended magnitude = absoluteValue(value);
  if (magnitude >= 1 && magnitude < TwoTo52 && floorExtended(magnitude) == magnitude) {
    char* const start = out;
    *out++ = value < 0 ? '-' : ' ';
    out += writeWholeDigits(smallWholeToUint64(magnitude), out);
    *out++ = ' ';
    return static_cast<std::size_t>(out - start);
  }
  return number_text_detail::writeGeneralNumberText(value, location, out);
}

std::size_t writeNumberText(std::int16_t value, char* out) {
  // A nonzero 16-bit integer takes the whole-number path: its digits.
  out[0] = value < 0 ? '-' : ' ';
  const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
  const int count = writeWholeDigits(magnitude, out + 1);
  out[count + 1] = ' ';
  return static_cast<std::size_t>(count) + 2;
}

Text numberText(Extended value, LocationNumber location) {
  char buffer[NumberTextCapacity];
  return Text(buffer, writeNumberText(value, location, buffer));
}

}  // namespace qv
