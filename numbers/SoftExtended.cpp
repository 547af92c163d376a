#include "numbers/SoftExtended.h"

#include <array>
#include <utility>

#include "numbers/WideInteger.h"

namespace qv {
namespace {

using wide_integer::countLeadingZeros;
using wide_integer::shiftLeft;
using wide_integer::shiftRightSticky;
using wide_integer::Wide;

// A finite nonzero value as sign, the power of two of its leading bit and
// the significand with that bit at bit 63 (subnormals normalized).
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(SoftExtended x) {
  const bool negative = signBit(x);
  const int biased = x.signAndExponent() & SoftExtended::ExponentMask;
  std::uint64_t significand = x.significand();
  if (biased != 0) return {negative, biased - SoftExtended::Bias, significand};
  const int zeros = std::countl_zero(significand);
  return {negative, 1 - SoftExtended::Bias - zeros, significand << zeros};
}

bool isZeroValue(SoftExtended x) {
  return x.significand() == 0 && (x.signAndExponent() & SoftExtended::ExponentMask) == 0;
}

SoftExtended signedZero(bool negative) {
  return SoftExtended::fromBits(negative ? SoftExtended::SignBit : 0, 0);
}

constexpr Wide addWide(Wide a, Wide b, bool& carry) {
  const std::uint64_t low = a.low + b.low;
  const std::uint64_t lowCarry = low < a.low ? 1 : 0;
  const std::uint64_t high = a.high + b.high + lowCarry;
  carry = high < a.high || (high == a.high && lowCarry != 0);
  return {high, low};
}

constexpr Wide subtractWide(Wide a, Wide b) {
  const std::uint64_t borrow = a.low < b.low ? 1 : 0;
  return {a.high - b.high - borrow, a.low - b.low};
}

}  // namespace

// The sum of the two values (b negated for a difference), rounded once. The
// smaller operand is aligned with its lost bits kept as one sticky bit: when
// it is two or more places below, the difference loses at most one leading
// bit, so the sticky bit stays below the rounding position; closer, no bit
// is lost at all.
SoftExtended SoftExtended::sum(SoftExtended a, SoftExtended b, bool subtract) {
  if (isNaN(a) || isNaN(b)) [[unlikely]]
    return propagatedNaN(a, b);
  if (subtract) b = -b;
  if (isInfinite(a) || isInfinite(b)) [[unlikely]] {
    if (isInfinite(a) && isInfinite(b) && signBit(a) != signBit(b)) return defaultNaN();
    return isInfinite(a) ? a : b;
  }
  if (isZeroValue(a) || isZeroValue(b)) {
    // Two zeros give -0 only when both are -0 (rounding to nearest).
    if (isZeroValue(a) && isZeroValue(b)) return signedZero(signBit(a) && signBit(b));
    return isZeroValue(a) ? b : a;
  }
  Unpacked larger = unpack(a);
  Unpacked smaller = unpack(b);
  if (larger.exponent < smaller.exponent ||
      (larger.exponent == smaller.exponent && larger.significand < smaller.significand))
    std::swap(larger, smaller);
  const int distance = larger.exponent - smaller.exponent;
  const Wide big{larger.significand, 0};
  const Wide small = shiftRightSticky({smaller.significand, 0}, distance > 200 ? 200 : distance);
  int exponent = larger.exponent;
  if (larger.negative == smaller.negative) {
    bool carry = false;
    Wide total = addWide(big, small, carry);
    if (carry) {
      total = shiftRightSticky(total, 1);
      total.high |= IntegerBit;
      ++exponent;
    }
    return roundAndPack(larger.negative, exponent, total);
  }
  Wide difference = subtractWide(big, small);
  if (difference == Wide{}) return {};  // an exact zero is +0
  const int zeros = countLeadingZeros(difference);
  difference = shiftLeft(difference, zeros);
  return roundAndPack(larger.negative, exponent - zeros, difference);
}

SoftExtended SoftExtended::specialProduct(SoftExtended a, SoftExtended b) {
  if (isNaN(a) || isNaN(b)) return propagatedNaN(a, b);
  const bool negative = signBit(a) != signBit(b);
  if (isInfinite(a) || isInfinite(b)) {
    if (isZeroValue(a) || isZeroValue(b)) return defaultNaN();
    return infinity(negative);
  }
  if (isZeroValue(a) || isZeroValue(b)) return signedZero(negative);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  Wide product = wide_integer::multiply(x.significand, y.significand);
  int exponent = x.exponent + y.exponent + 1;
  if ((product.high >> 63) == 0) {
    product = shiftLeft(product, 1);
    --exponent;
  }
  return roundAndPack(negative, exponent, product);
}

// The quotient of the significands to 64 bits, with the next bit and a
// sticky bit from the remainder.
SoftExtended SoftExtended::quotient(SoftExtended a, SoftExtended b) {
  if (isNaN(a) || isNaN(b)) [[unlikely]]
    return propagatedNaN(a, b);
  const bool negative = signBit(a) != signBit(b);
  if (isInfinite(a)) return isInfinite(b) ? defaultNaN() : infinity(negative);
  if (isInfinite(b)) return signedZero(negative);
  if (isZeroValue(b)) return isZeroValue(a) ? defaultNaN() : infinity(negative);
  if (isZeroValue(a)) return signedZero(negative);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  std::uint64_t remainder = 0;
  Wide result;
  int exponent = x.exponent - y.exponent;
  if (x.significand >= y.significand) {
    // 2^64 + q: 65 bits, the last of them the rounding bit.
    const std::uint64_t q =
        wide_integer::divide(x.significand - y.significand, 0, y.significand, remainder);
    result = {IntegerBit | q >> 1, q << 63 | static_cast<std::uint64_t>(remainder != 0)};
  } else {
    const std::uint64_t q = wide_integer::divide(x.significand, 0, y.significand, remainder);
    // The next bit: twice the remainder against the divisor.
    const bool next = remainder >= y.significand - remainder;
    const std::uint64_t rest = next ? remainder - (y.significand - remainder) : remainder;
    result = {q, (next ? IntegerBit : 0) | static_cast<std::uint64_t>(rest != 0)};
    --exponent;
  }
  return roundAndPack(negative, exponent, result);
}

namespace {

// --- The power by logarithm, on 256-bit fixed-point numbers: 64 whole bits
// and 192 bits of fraction, least significant word first. ---

constexpr int FractionWords = 3;
using Fixed = std::array<std::uint64_t, 4>;

constexpr bool isZeroFixed(const Fixed& a) { return (a[0] | a[1] | a[2] | a[3]) == 0; }

constexpr bool less(const Fixed& a, const Fixed& b) {
  for (int i = 3; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

constexpr Fixed add(const Fixed& a, const Fixed& b) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t s = a[i] + carry;
    const std::uint64_t c1 = s < carry ? 1 : 0;
    r[i] = s + b[i];
    carry = c1 + (r[i] < s ? 1 : 0);
  }
  return r;
}

// a - b for b <= a.
constexpr Fixed subtract(const Fixed& a, const Fixed& b) {
  Fixed r{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t d = a[i] - b[i];
    const std::uint64_t b1 = a[i] < b[i] ? 1 : 0;
    r[i] = d - borrow;
    borrow = b1 + (d < borrow ? 1 : 0);
  }
  return r;
}

// a * m, for products below 2^64 (whole part).
constexpr Fixed timesWord(const Fixed& a, std::uint64_t m) {
  Fixed r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const Wide p = wide_integer::multiply(a[i], m);
    r[i] = p.low + carry;
    carry = p.high + (r[i] < p.low ? 1 : 0);
  }
  return r;
}

// a / d, truncated.
constexpr Fixed dividedByWord(const Fixed& a, std::uint64_t d) {
  Fixed r{};
  std::uint64_t remainder = 0;
  for (int i = 3; i >= 0; --i) r[i] = wide_integer::divide(remainder, a[i], d, remainder);
  return r;
}

// a * b, truncated to the fraction's last bit, for products below 2^64.
constexpr Fixed times(const Fixed& a, const Fixed& b) {
  std::array<std::uint64_t, 8> product{};
  for (int i = 0; i < 4; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      const Wide p = wide_integer::multiply(a[i], b[j]);
      std::uint64_t low = p.low + carry;
      std::uint64_t high = p.high + (low < p.low ? 1 : 0);
      product[i + j] += low;
      high += product[i + j] < low ? 1 : 0;
      carry = high;
    }
    product[i + 4] += carry;
  }
  return {product[3], product[4], product[5], product[6]};
}

constexpr Fixed wholeFixed(std::uint64_t whole) { return {0, 0, 0, whole}; }

// numerator / denominator (numerator < denominator < 2^65) to the
// fraction's last bit, by long division.
constexpr Fixed fraction(Wide numerator, Wide denominator) {
  Fixed r{};
  Wide rest = numerator;
  for (int bit = 64 * FractionWords - 1; bit >= 0; --bit) {
    rest = shiftLeft(rest, 1);  // below 2^66: no bit lost
    if (rest.high > denominator.high ||
        (rest.high == denominator.high && rest.low >= denominator.low)) {
      rest = subtractWide(rest, denominator);
      r[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return r;
}

// 2 atanh(z) = ln((1 + z) / (1 - z)), for 0 <= z <= 1/3.
constexpr Fixed twiceAtanh(const Fixed& z) {
  const Fixed square = times(z, z);
  Fixed power = z;
  Fixed total = z;
  for (std::uint64_t k = 1; !isZeroFixed(power); ++k) {
    power = times(power, square);
    total = add(total, dividedByWord(power, 2 * k + 1));
  }
  return add(total, total);
}

// ln 2 = 2 atanh(1/3).
constexpr Fixed Ln2 = twiceAtanh(fraction({0, 1}, {0, 3}));

// A signed fixed-point number.
struct SignedFixed {
  bool negative = false;
  Fixed magnitude{};
};

constexpr SignedFixed plus(const SignedFixed& a, const SignedFixed& b) {
  if (a.negative == b.negative) return {a.negative, add(a.magnitude, b.magnitude)};
  if (less(a.magnitude, b.magnitude)) return {b.negative, subtract(b.magnitude, a.magnitude)};
  return {a.negative, subtract(a.magnitude, b.magnitude)};
}

// ln |b| for finite nonzero b: e ln 2 + ln m, with m = |b| / 2^e in
// [sqrt(1/2), sqrt(2)] and ln m = 2 atanh((m - 1) / (m + 1)).
SignedFixed naturalLogarithm(const Unpacked& b) {
  constexpr std::uint64_t SquareRootOfTwo = 0xB504F333F9DE6484;  // sqrt(2) * 2^63
  int e = b.exponent;
  Wide numerator;
  Wide denominator;
  bool below = false;  // m < 1
  if (b.significand <= SquareRootOfTwo) {
    numerator = {0, b.significand - SoftExtended::IntegerBit};    // (m - 1) * 2^63
    denominator = {1, b.significand - SoftExtended::IntegerBit};  // (m + 1) * 2^63
  } else {
    ++e;  // m = significand / 2^64
    below = true;
    numerator = {0, 0 - b.significand};  // (1 - m) * 2^64
    denominator = {1, b.significand};    // (1 + m) * 2^64
  }
  const SignedFixed logM{below, twiceAtanh(fraction(numerator, denominator))};
  const auto magnitudeOfE = static_cast<std::uint64_t>(e < 0 ? -e : e);
  return plus({e < 0, timesWord(Ln2, magnitudeOfE)}, logM);
}

int leadingBit(const Fixed& a) {
  for (int i = 3; i >= 0; --i)
    if (a[i] != 0) return 64 * i + 63 - std::countl_zero(a[i]);
  return -1;
}

// |x| * magnitude for |y| below 2^15, as a fixed-point number: the
// significand times the 256 bits, then moved to x's exponent.
Fixed scaledProduct(const Unpacked& x, const Fixed& magnitude) {
  std::array<std::uint64_t, 5> product{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const Wide p = wide_integer::multiply(magnitude[i], x.significand);
    product[i] = p.low + carry;
    carry = p.high + (product[i] < p.low ? 1 : 0);
  }
  product[4] = carry;
  // The product is magnitude * 2^63 * (|x| / 2^exponent): shift by 63 - exponent.
  const int shift = 63 - x.exponent;
  Fixed r{};
  for (int i = 0; i < 4; ++i) {
    // Bit k of r is bit k + shift of the product.
    const int from = 64 * i + shift;
    const int word = from >= 0 ? from / 64 : -1 - (-from - 1) / 64;
    const int bit = from - 64 * word;
    auto at = [&](int w) -> std::uint64_t {
      return w >= 0 && w < 5 ? product[static_cast<std::size_t>(w)] : 0;
    };
    r[static_cast<std::size_t>(i)] =
        bit == 0 ? at(word) : (at(word) >> bit) | (at(word + 1) << (64 - bit));
  }
  return r;
}

// e^r for 0 <= r <= ln 2, a value in [1, 2], as the 128 bits from its
// integer bit down, the bits below kept as a sticky bit.
Wide exponentialSignificand(const Fixed& r) {
  Fixed term = wholeFixed(1);
  Fixed total = term;
  for (std::uint64_t k = 1; !isZeroFixed(term); ++k) {
    term = dividedByWord(times(term, r), k);
    total = add(total, term);
  }
  return {SoftExtended::IntegerBit | total[2] >> 1,
          total[2] << 63 | total[1] >> 1 |
              static_cast<std::uint64_t>(((total[1] & 1) | total[0]) != 0)};
}

}  // namespace

// |b|^x = e^(x ln|b|) = 2^n e^r, with y = x ln|b| = n ln 2 + r and
// 0 <= r < ln 2: each step on 192 bits of fraction, and one rounding at
// the end.
SoftExtended SoftExtended::powerOf(SoftExtended b, SoftExtended x) {
  b = absoluteValue(b);
  if (isNaN(b) || isNaN(x)) return x * b;
  const bool one = b == SoftExtended(1);
  if (isInfinite(b) || isZeroValue(b) || one || isInfinite(x) || isZeroValue(x)) {
    // x log2|b| in its special forms, and 2 to that power.
    const SoftExtended logarithm = isInfinite(b)    ? infinity()
                                   : isZeroValue(b) ? infinity(true)
                                   : one            ? SoftExtended()
                                   : b < 1          ? SoftExtended(-1)
                                                    : SoftExtended(1);
    const SoftExtended exponent = x * logarithm;
    if (isNaN(exponent)) return exponent;
    if (isZeroValue(exponent)) return 1;
    return signBit(exponent) ? SoftExtended() : infinity();
  }
  const Unpacked base = unpack(b);
  const Unpacked power = unpack(x);
  const SignedFixed logarithm = naturalLogarithm(base);
  const bool negative = logarithm.negative != power.negative;
  // |y| lies in [2^estimate, 2^(estimate + 2)).
  const int estimate = power.exponent + leadingBit(logarithm.magnitude) - 64 * FractionWords;
  if (estimate >= 15) return negative ? SoftExtended() : infinity();  // beyond e^11400 either way
  if (estimate <= -70) return 1;                                      // within 2^-68 of 1
  const Fixed y = scaledProduct(power, logarithm.magnitude);
  // 23637 / 2^14 is just below 1 / ln 2: n starts at most a few short.
  std::uint64_t n = (y[3] * 23637) >> 14;
  Fixed r = subtract(y, timesWord(Ln2, n));
  while (!less(r, Ln2)) {
    r = subtract(r, Ln2);
    ++n;
  }
  int exponent = static_cast<int>(n);
  if (negative) {
    if (isZeroFixed(r)) return roundAndPack(false, -exponent, {IntegerBit, 0});
    // e^-y = 2^-(n + 1) e^(ln 2 - r)
    r = subtract(Ln2, r);
    exponent = -exponent - 1;
  }
  return roundAndPack(false, exponent, exponentialSignificand(r));
}

}  // namespace qv
