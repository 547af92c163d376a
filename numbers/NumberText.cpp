#include "numbers/NumberText.h"

#include <cmath>
#include <cstring>

#include "numbers/PowersOfTen.h"

namespace qv {
namespace {

// The decimal reading of a nonzero magnitude: `count` digits (1 to 17, most
// significant first) times 10^exponent.
struct DecimalDigits {
  char digits[20];
  int count = 0;
  int exponent = 0;
};

constexpr Extended Log10Of2 = 0.301029995663981195213738894724493027L;
constexpr Extended TenTo15 = 1e15L;
constexpr Extended TenTo16 = 1e16L;

// Writes the decimal digits of a whole number; returns how many.
int writeWholeDigits(std::uint64_t whole, char* out) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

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

// To the nearest whole number, a value exactly halfway to the even one;
// independent of the rounding mode. 0 <= y < 2^63.
std::uint64_t roundHalfEven(Extended y) {
  auto whole = static_cast<std::uint64_t>(y);
  const Extended fraction = y - static_cast<Extended>(whole);  // exact
  if (fraction > 0.5L || (fraction == 0.5L && (whole & 1u) != 0)) ++whole;
  return whole;
}

DecimalDigits decimalDigits(Extended magnitude) {
  DecimalDigits d;
  const int e2 = std::ilogb(magnitude);
  const auto k0 = static_cast<int>(std::lround(static_cast<Extended>(e2) * Log10Of2));
  if (k0 >= 0 && k0 <= 15 && std::floor(magnitude) == magnitude) {
    d.count = writeWholeDigits(static_cast<std::uint64_t>(magnitude), d.digits);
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
  d.count = writeWholeDigits(roundHalfEven(y), d.digits);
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

Text numberText(Extended value, LocationNumber location) {
  if (!std::isfinite(value)) raiseRuntimeError(ErrorNumber::Overflow, location);
  char buffer[40];
  char* out = buffer;
  *out++ = value < 0 ? '-' : ' ';
  if (value == 0) {
    *out++ = '0';
  } else {
    out = layOut(decimalDigits(std::fabs(value)), out);
  }
  *out++ = ' ';
  return Text(buffer, out);
}

}  // namespace qv
