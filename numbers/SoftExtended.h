#pragma once
// The 80-bit extended format in software, for machines whose long double is
// another format: a sign, a 15-bit exponent and a 64-bit significand with an
// explicit integer bit, in the x87's own layout, so that a value's bits are
// the hardware's. Every operation gives what the x87 gives with its
// precision control at 64 bits and rounding to nearest (ties to even), bit
// for bit: subnormals, infinities and the not-a-numbers' payloads included.
// Only `magnitudePower` may differ from the hardware in the last place.
// Integer arithmetic only; `unsigned __int128` where the compiler has it.
//
// Values are the format's canonical encodings (what the arithmetic makes):
// the integer bit is set exactly when the exponent field is not 0. The
// x87's other encodings (unnormals, pseudo-denormals) are never made and
// never taken.
#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "numbers/ExtendedLimits.h"
#include "numbers/WideInteger.h"

namespace qv {

// Whether long double is the x87's 80-bit format: then HardExtended is that
// format, and this type converts to and from long double by its bits.
inline constexpr bool LongDoubleIsExtended = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

class SoftExtended {
 public:
  static constexpr int Bias = 16383;
  static constexpr std::uint16_t SignBit = 0x8000;
  static constexpr std::uint16_t ExponentMask = 0x7fff;
  static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

  constexpr SoftExtended() = default;  // +0

  // Integers and floats convert exactly.
  template <std::integral T>
  constexpr SoftExtended(T v) {  // NOLINT: implicit by design, like the built-in type
    if constexpr (std::is_signed_v<T>) {
      const auto magnitude =
          v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      *this = ofWhole(v < 0, magnitude);
    } else {
      *this = ofWhole(false, static_cast<std::uint64_t>(v));
    }
  }
  // NOLINTNEXTLINE: implicit by design
  [[gnu::always_inline]] constexpr SoftExtended(double v) { *this = ofDouble(v); }
  constexpr SoftExtended(float v) { *this = ofFloat(v); }  // NOLINT: implicit by design
  // Exact where long double is this format (as on x86) or a wider one;
  // rounded to nearest elsewhere. For constants written as long double.
  constexpr SoftExtended(long double v) { *this = ofLongDouble(v); }  // NOLINT: implicit by design

  // The x87 layout: the sign and the biased exponent, and the significand
  // with its integer bit.
  static constexpr SoftExtended fromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
    SoftExtended x;
    x.signAndExponent_ = signAndExponent;
    x.significand_ = significand;
    return x;
  }
  constexpr std::uint16_t signAndExponent() const { return signAndExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  static constexpr SoftExtended infinity(bool negative = false) {
    return fromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | ExponentMask),
                    IntegerBit);
  }
  static constexpr SoftExtended quietNaN() { return fromBits(ExponentMask, IntegerBit | QuietBit); }
  static constexpr SoftExtended largest() { return fromBits(ExponentMask - 1, ~std::uint64_t{0}); }

  // Rounded to nearest, halves to even; beyond the range an infinity, and
  // the subnormals of the narrower format where they fall.
  explicit constexpr operator double() const { return toDouble(); }
  explicit constexpr operator float() const { return toFloat(); }
  explicit constexpr operator long double() const { return toLongDouble(); }

  // The 128-bit binary interchange format (long double on arm64 and
  // others), as its two words: from it rounded to nearest (a not-a-number
  // keeps the top of its payload, made quiet), to it exactly.
  struct Quad {
    std::uint64_t low;
    std::uint64_t high;
  };
  static constexpr SoftExtended fromQuad(Quad bits) {
    const std::uint16_t signAndExponent = bits.high >> 48;
    const std::uint64_t fractionHigh = bits.high & 0xffffffffffff;  // 48 of the 112 bits
    const unsigned biased = signAndExponent & ExponentMask;
    if (biased == ExponentMask) {
      if ((fractionHigh | bits.low) == 0) return infinity((signAndExponent & SignBit) != 0);
      return fromBits(signAndExponent, IntegerBit | QuietBit | fractionHigh << 15 | bits.low >> 49);
    }
    // The fraction just below bit 127 of a wide integer.
    wide_integer::Wide w{(fractionHigh << 15) | (bits.low >> 49), bits.low << 15};
    int exponent = static_cast<int>(biased) - Bias;
    if (biased == 0) {
      if ((w.high | w.low) == 0) return zero((signAndExponent & SignBit) != 0);
      const int zeros = wide_integer::countLeadingZeros(w);
      w = wide_integer::shiftLeft(w, zeros);
      exponent = 1 - Bias - zeros;
    } else {
      w.high |= IntegerBit;
    }
    return roundAndPack((signAndExponent & SignBit) != 0, exponent, w);
  }
  constexpr Quad toQuad() const {
    const unsigned biased = field();
    const std::uint64_t sign = static_cast<std::uint64_t>(signAndExponent_ & SignBit) << 48;
    if (biased == ExponentMask) {
      const std::uint64_t fraction = significand_ & ~IntegerBit;
      return {fraction << 49, sign | std::uint64_t{ExponentMask} << 48 | fraction >> 15};
    }
    if (significand_ == 0) return {0, sign};
    std::uint64_t significand = significand_;
    int exponent = static_cast<int>(biased) - Bias;
    if (biased == 0) {
      const int zeros = std::countl_zero(significand);
      significand <<= zeros;
      exponent = 1 - Bias - zeros;
    }
    if (exponent < 1 - Bias) {
      // A subnormal of both formats: a whole number of the wider one's
      // unit, 2^-16494, of which this format's unit is 2^49.
      const int shift = exponent + 16431;  // -14 to 48
      const wide_integer::Wide units = shift >= 0 ? wide_integer::shiftLeft({0, significand}, shift)
                                                  : wide_integer::Wide{0, significand >> -shift};
      return {units.low, sign | units.high};
    }
    // The same exponents: the integer bit goes, the fraction widens.
    const std::uint64_t fraction = significand << 1;
    return {fraction << 48, sign | std::uint64_t(exponent + Bias) << 48 | fraction >> 16};
  }

  friend constexpr bool isNaN(SoftExtended x) {
    return x.field() == ExponentMask && (x.significand_ << 1) != 0;
  }
  friend constexpr bool isInfinite(SoftExtended x) {
    return x.field() == ExponentMask && (x.significand_ << 1) == 0;
  }
  friend constexpr bool isFinite(SoftExtended x) { return x.field() != ExponentMask; }
  friend constexpr bool signBit(SoftExtended x) { return (x.signAndExponent_ & SignBit) != 0; }

  friend constexpr SoftExtended operator-(SoftExtended x) {
    x.signAndExponent_ ^= SignBit;
    return x;
  }
  friend constexpr SoftExtended absoluteValue(SoftExtended x) {
    x.signAndExponent_ &= ExponentMask;
    return x;
  }

  [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return added(a, b, 0);
  }
  [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return added(a, b, SignBit);
  }
  [[gnu::always_inline]] friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    // Two normal operands, the month step's case, inline; the rest out of line.
    const unsigned aField = a.field();
    const unsigned bField = b.field();
    if (aField - 1 < ExponentMask - 1 && bField - 1 < ExponentMask - 1) [[likely]] {
      const wide_integer::Wide product = wide_integer::multiply(a.significand_, b.significand_);
      // The product of two significands has 127 or 128 bits: shifted up by
      // one in the first case, without a branch (which would be a coin toss).
      const std::uint64_t shift = 1 - (product.high >> 63);
      const int exponent =
          static_cast<int>(aField + bField) - 2 * Bias + 1 - static_cast<int>(shift);
      return roundAndPack(
          ((a.signAndExponent_ ^ b.signAndExponent_) & SignBit) != 0, exponent,
          {product.high << shift | (product.low >> 63 & shift), product.low << shift});
    }
    return specialProduct(a, b);
  }
  friend SoftExtended operator/(SoftExtended a, SoftExtended b) { return quotient(a, b); }

  // a * b in this format, then rounded to a 64-bit float: the month step's
  // product, straight from the two significands when both are normal and
  // so is the result (no 64-bit product overflows or underflows this
  // format, so the first rounding is always to 64 bits). Of two signalling
  // not-a-numbers the x87 passes on one or the other as its compiler loads
  // them; this one passes on the x87's choice for two loaded values.
  [[gnu::always_inline]] static constexpr double productToDouble(double a, double b) {
    constexpr std::uint64_t Fraction = 0x000fffffffffffff;
    const auto x = std::bit_cast<std::uint64_t>(a);
    const auto y = std::bit_cast<std::uint64_t>(b);
    const auto xBiased = static_cast<unsigned>(x >> 52) & 0x7ff;
    const auto yBiased = static_cast<unsigned>(y >> 52) & 0x7ff;
    if (xBiased - 1 < 0x7fe && yBiased - 1 < 0x7fe) [[likely]] {
      const wide_integer::Wide product = wide_integer::multiply(
          ((x & Fraction) | (Fraction + 1)) << 11, ((y & Fraction) | (Fraction + 1)) << 11);
      const std::uint64_t shift = 1 - (product.high >> 63);
      const std::uint64_t high = product.high << shift | (product.low >> 63 & shift);
      const std::uint64_t low = product.low << shift;
      // To 64 bits, then to 53, each to nearest with halves to even.
      const std::uint64_t extended = high + (low > (std::uint64_t{1} << 63) - (high & 1) ? 1 : 0);
      const int carry = extended == 0 ? 1 : 0;
      const std::uint64_t significand = carry != 0 ? IntegerBit : extended;
      std::uint64_t kept = significand >> 11;
      kept += (significand & 0x7ff) + (kept & 1) > 0x400 ? 1 : 0;
      // The double's biased exponent less one, before the carry of `kept`.
      const int biased =
          static_cast<int>(xBiased + yBiased) - 1023 - static_cast<int>(shift) + carry;
      if (biased >= 0 && biased < 2045) [[likely]]
        return std::bit_cast<double>(((x ^ y) & ~(~std::uint64_t{0} >> 1)) |
                                     ((std::uint64_t(biased) << 52) + kept));
    }
    return static_cast<double>(SoftExtended(a) * SoftExtended(b));
  }

  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // Exact comparisons; a not-a-number is unordered, so only != holds.
  [[gnu::always_inline]] friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b)) return false;
    return (a.signAndExponent_ == b.signAndExponent_ && a.significand_ == b.significand_) ||
           (a.isZero() && b.isZero());
  }
  [[gnu::always_inline]] friend constexpr bool operator<(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b) || (a.isZero() && b.isZero())) return false;
    const bool aNegative = signBit(a);
    if (aNegative != signBit(b)) return aNegative;
    return aNegative ? magnitudeBelow(b, a) : magnitudeBelow(a, b);
  }
  [[gnu::always_inline]] friend constexpr std::partial_ordering operator<=>(SoftExtended a,
                                                                            SoftExtended b) {
    if (isNaN(a) || isNaN(b)) return std::partial_ordering::unordered;
    // A zero counts as positive, so that -0 and +0 are the same.
    const bool aNegative = signBit(a) && !a.isZero();
    if (aNegative != (signBit(b) && !b.isZero()))
      return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
    if (a.field() == b.field() && a.significand_ == b.significand_)
      return std::partial_ordering::equivalent;
    return magnitudeBelow(a, b) != aNegative ? std::partial_ordering::less
                                             : std::partial_ordering::greater;
  }
  friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend constexpr bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
  friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

  // The largest whole number not above x; a zero keeps its sign.
  friend constexpr SoftExtended floorExtended(SoftExtended x) { return whole(x, true); }
  // The nearest whole number, halves to even; a zero keeps its sign.
  friend constexpr SoftExtended nearestWhole(SoftExtended x) { return whole(x, false); }
  // x rounded to the nearest whole number (halves to even) as an integer;
  // outside the 64-bit range, or not a number, -2^63 (the x87's "integer
  // indefinite").
  friend constexpr std::int64_t nearestInt64(SoftExtended x) { return x.toNearestInt64(); }
  // The same for 0 <= x < 2^63.
  friend constexpr std::uint64_t nearestUint64(SoftExtended x) {
    return static_cast<std::uint64_t>(x.toNearestInt64());
  }
  // A whole number from 0 to below 2^53 as an integer.
  friend constexpr std::uint64_t smallWholeToUint64(SoftExtended whole) {
    if (whole.significand_ == 0) return 0;
    return whole.significand_ >> (Bias + 63 - static_cast<int>(whole.field()));
  }
  // The power of two of the leading bit (ilogb): for finite nonzero x.
  // 0 and a not-a-number give INT_MIN, an infinity INT_MAX, as glibc's do.
  friend constexpr int binaryExponent(SoftExtended x) {
    if (x.field() == ExponentMask) return isNaN(x) ? INT32_MIN : INT32_MAX;
    if (x.significand_ == 0) return INT32_MIN;
    if (x.field() != 0) return static_cast<int>(x.field()) - Bias;
    return 1 - Bias - std::countl_zero(x.significand_);
  }
  // |b| to the power x, by way of the logarithm, for the powers that are not
  // whole. Computed with 190-bit intermediates and rounded once: within one
  // unit in the last place of the true power, where the x87 (which rounds
  // x log2|b| to 64 bits first) can be further off; so the two may differ in
  // the last places. Infinities, zeros and not-a-numbers as the x87's
  // exp2(x * log2|b|).
  friend SoftExtended magnitudePower(SoftExtended b, SoftExtended x) { return powerOf(b, x); }

 private:
  constexpr unsigned field() const { return signAndExponent_ & ExponentMask; }
  constexpr bool isZero() const { return significand_ == 0 && field() == 0; }

  // |a| < |b|, both not a number: the encodings order the magnitudes.
  static constexpr bool magnitudeBelow(SoftExtended a, SoftExtended b) {
    const unsigned aField = a.field();
    const unsigned bField = b.field();
    return aField < bField || (aField == bField && a.significand_ < b.significand_);
  }

  static constexpr SoftExtended zero(bool negative) { return fromBits(negative ? SignBit : 0, 0); }
  static constexpr SoftExtended ofWhole(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return {};
    const int zeros = std::countl_zero(magnitude);
    return fromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | (Bias + 63 - zeros)),
                    magnitude << zeros);
  }

  // (w.high + w.low / 2^64) * 2^(exponent - 63), w.high's top bit set,
  // rounded once to the format: to nearest, halves to even, to a subnormal
  // below the normal range and to an infinity beyond it. A normal result
  // inline, with no branch for the halves; the range's edges out of line.
  [[gnu::always_inline]] static constexpr SoftExtended roundAndPack(bool negative, int exponent,
                                                                    wide_integer::Wide w) {
    constexpr std::uint64_t Half = std::uint64_t{1} << 63;
    const int biased = exponent + Bias;
    if (biased <= 0 || biased >= ExponentMask - 1) [[unlikely]]
      return roundAndPackAtTheEdges(negative, exponent, w);
    // Up when above the half, or at it with an odd significand.
    const std::uint64_t significand = w.high + (w.low > Half - (w.high & 1) ? 1 : 0);
    if (significand == 0) [[unlikely]]  // carried out of 64 bits
      return fromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | (biased + 1)),
                      IntegerBit);
    return fromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | biased), significand);
  }
  [[gnu::noinline]] static constexpr SoftExtended roundAndPackAtTheEdges(bool negative,
                                                                         int exponent,
                                                                         wide_integer::Wide w) {
    constexpr std::uint64_t Half = std::uint64_t{1} << 63;
    int biased = exponent + Bias;
    if (biased <= 0) [[unlikely]] {
      // The subnormals' unit is that of the smallest normal exponent.
      w = wide_integer::shiftRightSticky(w, biased < -200 ? 200 : 1 - biased);
      biased = 0;
    }
    std::uint64_t significand = w.high;
    if (w.low > Half || (w.low == Half && (significand & 1) != 0)) {
      ++significand;
      if (significand == 0) {  // carried out of 64 bits
        significand = IntegerBit;
        ++biased;
      } else if (biased == 0 && significand == IntegerBit) {
        biased = 1;  // a subnormal rounded up to the smallest normal
      }
    }
    if (biased >= ExponentMask) [[unlikely]]
      return infinity(negative);
    return fromBits(static_cast<std::uint16_t>((negative ? SignBit : 0) | biased), significand);
  }

  // The x87's not-a-number for an invalid operation, and a not-a-number
  // made quiet as an operation passes it on.
  static constexpr SoftExtended defaultNaN() { return fromBits(0xffff, IntegerBit | QuietBit); }
  static constexpr SoftExtended quieted(SoftExtended x) {
    x.significand_ |= QuietBit;
    return x;
  }
  // The x87's choice when an operand is not a number: the one with the
  // larger significand (a quiet one is always larger than a signalling
  // one), of two equal ones the positive, made quiet.
  static constexpr SoftExtended propagatedNaN(SoftExtended a, SoftExtended b) {
    if (!isNaN(a)) return quieted(b);
    if (!isNaN(b)) return quieted(a);
    if (a.significand_ != b.significand_) return quieted(a.significand_ > b.significand_ ? a : b);
    return quieted(signBit(a) ? b : a);
  }

  // a + b, b's sign flipped by `flip`: two normal operands within 64 places
  // of each other inline (the smaller one then fits the 128 bits exactly);
  // the rest by the general rule.
  [[gnu::always_inline]] static constexpr SoftExtended added(SoftExtended a, SoftExtended b,
                                                             std::uint16_t flip) {
    if (a.field() - 1 < ExponentMask - 1 && b.field() - 1 < ExponentMask - 1) [[likely]] {
      SoftExtended big = a;
      SoftExtended small = b;
      small.signAndExponent_ ^= flip;
      if (magnitudeBelow(big, small)) std::swap(big, small);
      const unsigned distance = big.field() - small.field();
      if (distance < 64) [[likely]] {
        const std::uint64_t smallHigh = small.significand_ >> distance;
        const std::uint64_t smallLow = distance == 0 ? 0 : small.significand_ << (64 - distance);
        const int exponent = static_cast<int>(big.field()) - Bias;
        const bool negative = signBit(big);
        if (negative == signBit(small)) {
          const std::uint64_t high = big.significand_ + smallHigh;
          if (high < smallHigh) {  // a 65th bit: one place down (the bit that goes is 0)
            return roundAndPack(negative, exponent + 1,
                                {IntegerBit | high >> 1, high << 63 | smallLow >> 1});
          }
          return roundAndPack(negative, exponent, {high, smallLow});
        }
        const wide_integer::Wide difference{big.significand_ - smallHigh - (smallLow != 0 ? 1 : 0),
                                            0 - smallLow};
        if ((difference.high | difference.low) == 0) return {};  // an exact zero is +0
        const int zeros = wide_integer::countLeadingZeros(difference);
        return roundAndPack(negative, exponent - zeros, wide_integer::shiftLeft(difference, zeros));
      }
    }
    return sum(a, b, flip != 0);
  }
  static SoftExtended sum(SoftExtended a, SoftExtended b, bool subtract);
  static SoftExtended specialProduct(SoftExtended a, SoftExtended b);
  static SoftExtended quotient(SoftExtended a, SoftExtended b);
  static SoftExtended powerOf(SoftExtended b, SoftExtended x);

  static constexpr SoftExtended whole(SoftExtended x, bool down) {
    const unsigned biased = x.field();
    if (biased == ExponentMask) return isNaN(x) ? quieted(x) : x;
    if (x.significand_ == 0 || biased >= Bias + 63) return x;  // a zero, or already whole
    const bool negative = signBit(x);
    if (biased < Bias) {  // 0 < |x| < 1
      const bool one = down ? negative : biased == Bias - 1 && x.significand_ > IntegerBit;
      return one ? ofWhole(negative, 1) : zero(negative);
    }
    const int fractionBits = Bias + 63 - static_cast<int>(biased);  // 1 to 63
    const std::uint64_t unit = std::uint64_t{1} << fractionBits;
    const std::uint64_t fraction = x.significand_ & (unit - 1);
    std::uint64_t significand = x.significand_ - fraction;
    if (fraction == 0) return x;
    const std::uint64_t half = unit >> 1;
    const bool up =
        down ? negative : fraction > half || (fraction == half && (significand & unit) != 0);
    if (up) {
      significand += unit;
      if (significand == 0)
        return fromBits(static_cast<std::uint16_t>(x.signAndExponent_ + 1), IntegerBit);
    }
    return fromBits(x.signAndExponent_, significand);
  }

  constexpr std::int64_t toNearestInt64() const {
    constexpr std::int64_t Indefinite = INT64_MIN;
    const SoftExtended rounded = whole(*this, false);
    const unsigned biased = rounded.field();
    if (rounded.significand_ == 0) return 0;
    if (biased == ExponentMask || biased > Bias + 63) return Indefinite;
    if (biased == Bias + 63) {  // 2^63 and above: only -2^63 fits
      return signBit(rounded) && rounded.significand_ == IntegerBit ? INT64_MIN : Indefinite;
    }
    const auto magnitude = rounded.significand_ >> (Bias + 63 - static_cast<int>(biased));
    return signBit(rounded) ? -static_cast<std::int64_t>(magnitude)
                            : static_cast<std::int64_t>(magnitude);
  }

  // A binary interchange format of `Bits` bits with `FractionBits` stored
  // fraction bits (double, float): to it, rounded, and from it, exactly.
  template <typename Bits, int FractionBits, int ExponentBias>
  [[gnu::noinline]] constexpr Bits toBinary() const {
    constexpr int Width = sizeof(Bits) * 8;
    constexpr Bits Sign = Bits{1} << (Width - 1);
    constexpr Bits Infinity = ((Bits{1} << (Width - 1 - FractionBits)) - 1) << FractionBits;
    constexpr int Dropped = 63 - FractionBits;  // bits of a normal significand that go
    const Bits sign = signBit(*this) ? Sign : 0;
    const unsigned biased = field();
    std::uint64_t significand = significand_;
    if (biased == ExponentMask) {
      if ((significand << 1) == 0) return sign | Infinity;
      return sign | Infinity | (Bits{1} << (FractionBits - 1)) |
             static_cast<Bits>((significand >> Dropped) & ((std::uint64_t{1} << FractionBits) - 1));
    }
    if (significand == 0) return sign;
    int exponent = static_cast<int>(biased) - Bias;
    if (biased == 0) {
      const int zeros = std::countl_zero(significand);
      significand <<= zeros;
      exponent = 1 - Bias - zeros;
    }
    // The bits that go: all but the narrower format's significand, more
    // below its normal range (every bit at 2^-(bias + fraction bits) goes:
    // nothing of it is left, and above half of its smallest subnormal it
    // rounds to that).
    const int minimumExponent = 1 - ExponentBias;
    int drop = Dropped;
    if (exponent < minimumExponent) {
      drop += minimumExponent - exponent;
      if (drop > 64) return sign;  // below half the smallest subnormal
    }
    std::uint64_t kept = drop == 64 ? 0 : significand >> drop;
    const std::uint64_t rest =
        drop == 64 ? significand : significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;  // a carry moves the exponent
    if (exponent < minimumExponent) return sign | static_cast<Bits>(kept);
    if (exponent > ExponentBias) return sign | Infinity;
    const Bits bits =
        (static_cast<Bits>(exponent + ExponentBias - 1) << FractionBits) + static_cast<Bits>(kept);
    return bits >= Infinity ? sign | Infinity : sign | bits;
  }
  template <typename Bits, int FractionBits, int ExponentBias>
  [[gnu::noinline]] static constexpr SoftExtended ofBinary(Bits bits) {
    constexpr int Width = sizeof(Bits) * 8;
    constexpr int ExponentWidth = Width - 1 - FractionBits;
    const std::uint16_t sign = (bits >> (Width - 1)) != 0 ? SignBit : 0;
    const auto biased = static_cast<int>((bits >> FractionBits) & ((Bits{1} << ExponentWidth) - 1));
    const std::uint64_t fraction =
        static_cast<std::uint64_t>(bits & ((Bits{1} << FractionBits) - 1));
    constexpr int Shift = 63 - FractionBits;
    if (biased == (1 << ExponentWidth) - 1) {
      if (fraction == 0) return infinity(sign != 0);
      // Loaded, a not-a-number is made quiet.
      return fromBits(sign | ExponentMask, IntegerBit | QuietBit | fraction << Shift);
    }
    if (biased == 0) {
      if (fraction == 0) return zero(sign != 0);
      const int zeros = std::countl_zero(fraction);
      // fraction * 2^(1 - bias - fraction bits), its leading bit moved to bit 63
      const int exponent = 1 - ExponentBias - FractionBits + 63 - zeros;
      return fromBits(static_cast<std::uint16_t>(sign | (exponent + Bias)), fraction << zeros);
    }
    return fromBits(static_cast<std::uint16_t>(sign | (biased - ExponentBias + Bias)),
                    IntegerBit | fraction << Shift);
  }

  // The normal 64-bit floats inline, halves to even without a branch; the
  // rest (zeros, subnormals, the range's edges) by the general rule.
  [[gnu::always_inline]] constexpr double toDouble() const {
    constexpr unsigned Lowest = Bias - 1022;
    const unsigned biased = field();
    if (biased - Lowest < 2046) [[likely]] {
      std::uint64_t kept = significand_ >> 11;
      kept += (significand_ & 0x7ff) + (kept & 1) > 0x400 ? 1 : 0;
      const std::uint64_t bits = (std::uint64_t{biased - Lowest} << 52) + kept;
      if (bits < 0x7ff0000000000000) {
        return std::bit_cast<double>(bits | static_cast<std::uint64_t>(signAndExponent_ & SignBit)
                                                << 48);
      }
    }
    return std::bit_cast<double>(toBinary<std::uint64_t, 52, 1023>());
  }
  constexpr float toFloat() const {
    return std::bit_cast<float>(toBinary<std::uint32_t, 23, 127>());
  }
  [[gnu::always_inline]] static constexpr SoftExtended ofDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto biased = static_cast<unsigned>(bits >> 52) & 0x7ff;
    if (biased - 1 < 0x7fe) [[likely]] {  // a normal one: the shifts drop the sign and exponent
      return fromBits(static_cast<std::uint16_t>((bits >> 48 & SignBit) | (biased + Bias - 1023)),
                      IntegerBit | bits << 11);
    }
    return ofBinary<std::uint64_t, 52, 1023>(bits);
  }
  static constexpr SoftExtended ofFloat(float v) {
    return ofBinary<std::uint32_t, 23, 127>(std::bit_cast<std::uint32_t>(v));
  }

  // long double in its three forms: this very format (x86), the 128-bit
  // binary format (arm64 and others) and the 64-bit one.
  struct X87Bits {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
  };
  static constexpr bool LongDoubleIsQuad = LDBL_MANT_DIG == 113;
  static_assert(LongDoubleIsExtended || LongDoubleIsQuad || LDBL_MANT_DIG == DBL_MANT_DIG,
                "long double is a format the conversions do not know");
  static_assert(!LongDoubleIsQuad || std::endian::native == std::endian::little,
                "the 128-bit long double is read as a little-endian pair of words");

  static constexpr SoftExtended ofLongDouble(long double v) {
    if constexpr (LongDoubleIsExtended) {
      const auto bits = std::bit_cast<X87Bits>(v);
      return fromBits(bits.signAndExponent, bits.significand);
    } else if constexpr (LongDoubleIsQuad) {
      return fromQuad(std::bit_cast<Quad>(v));
    } else {
      return ofDouble(static_cast<double>(v));
    }
  }
  constexpr long double toLongDouble() const {
    if constexpr (LongDoubleIsExtended) {
      return std::bit_cast<long double>(X87Bits{significand_, signAndExponent_});
    } else if constexpr (LongDoubleIsQuad) {
      return std::bit_cast<long double>(toQuad());
    } else {
      return static_cast<long double>(toDouble());
    }
  }

  std::uint64_t significand_ = 0;
  std::uint16_t signAndExponent_ = 0;
};

}  // namespace qv

template <>
struct std::numeric_limits<qv::SoftExtended> : qv::extended_detail::Limits<qv::SoftExtended> {};
