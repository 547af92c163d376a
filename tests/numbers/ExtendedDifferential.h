#pragma once
// The software extended type against the x87, operation by operation and bit
// for bit: each operation is run by the same code on SoftExtended and on
// HardExtended (long double, where it is the 80-bit format), and the decimal
// conversion against glibc's strtold. Operands are drawn to find the edges:
// random bit patterns, values near powers of two, ties, subnormals, the
// overflow and underflow edges, infinities and not-a-numbers. Shared by the
// unit test, the fuzzer and the long run (bench/extended_differential.cpp).
#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numbers/DecimalToExtended.h"
#include "numbers/Extended.h"

namespace qv::differential {

enum class Operation : std::uint8_t {
  Add,
  Subtract,
  Multiply,
  Divide,
  Compare,  // <, <=, ==, >=, >, != and <=> at once
  Negate,
  Absolute,
  Floor,
  NearestWhole,
  NearestInt64,
  SmallWholeToUint64,
  BinaryExponent,
  ToDouble,
  ToFloat,
  FromDouble,
  FromFloat,
  FromInt64,
  FromUint64,
  FromInt32,
  FromInt16,
  ProductToDouble,  // two 64-bit floats: `word` and `otherWord`
  DecimalValue,     // digits x 10^scale against strtold
  Count,
};

constexpr int OperationCount = static_cast<int>(Operation::Count);

constexpr std::array<const char*, OperationCount> OperationNames = {
    "add",
    "subtract",
    "multiply",
    "divide",
    "compare",
    "negate",
    "absolute value",
    "floor",
    "nearest whole",
    "nearest int64",
    "small whole to uint64",
    "binary exponent",
    "to double",
    "to float",
    "from double",
    "from float",
    "from int64",
    "from uint64",
    "from int32",
    "from int16",
    "product to double",
    "decimal value",
};

// One operation on its operands: two values as x87 bit patterns, and a word
// for the conversions from the other types (and the decimal's digits, with
// its scale).
struct Case {
  Operation operation = Operation::Add;
  std::uint16_t aSignAndExponent = 0;
  std::uint64_t aSignificand = 0;
  std::uint16_t bSignAndExponent = 0;
  std::uint64_t bSignificand = 0;
  std::uint64_t word = 0;
  std::uint64_t otherWord = 0;
  int scale = 0;
};

// A result as bits: a value's two fields, or an integer, a float's bits, a
// set of comparison outcomes in `integer`.
struct Outcome {
  std::uint16_t signAndExponent = 0;
  std::uint64_t significand = 0;
  std::uint64_t integer = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename T>
Outcome valueOutcome(T x) {
  return {x.signAndExponent(), x.significand(), 0};
}
inline Outcome integerOutcome(std::uint64_t n) { return {0, 0, n}; }

// The x87 layout made canonical: the integer bit set exactly when the
// exponent field is not 0 (the format's other encodings are never made).
inline SoftExtended canonical(std::uint16_t signAndExponent, std::uint64_t significand) {
  constexpr std::uint64_t IntegerBit = SoftExtended::IntegerBit;
  const bool normal = (signAndExponent & SoftExtended::ExponentMask) != 0;
  return SoftExtended::fromBits(signAndExponent,
                                normal ? significand | IntegerBit : significand & ~IntegerBit);
}

// 1 <= digits < 10^18, as the reader makes them.
inline std::uint64_t decimalDigits(std::uint64_t word) {
  constexpr std::uint64_t TenTo18 = 1000000000000000000;
  const std::uint64_t digits = word % TenTo18;
  return digits == 0 ? 1 : digits;
}
inline int decimalScale(int scale) {
  const int span = 2 * LargestDecimalScale + 1;
  return ((scale % span) + span) % span - LargestDecimalScale;
}

// The operation on type T: every case but the decimal value.
template <typename T>
Outcome evaluate(const Case& c) {
  const T a = T::fromBits(c.aSignAndExponent, c.aSignificand);
  const T b = T::fromBits(c.bSignAndExponent, c.bSignificand);
  switch (c.operation) {
    case Operation::Add: return valueOutcome(a + b);
    case Operation::Subtract: return valueOutcome(a - b);
    case Operation::Multiply: return valueOutcome(a * b);
    case Operation::Divide: return valueOutcome(a / b);
    case Operation::Compare: {
      const std::partial_ordering order = a <=> b;
      return integerOutcome(static_cast<std::uint64_t>(a < b) | (a <= b) << 1 | (a == b) << 2 |
                            (a >= b) << 3 | (a > b) << 4 | (a != b) << 5 | (order < 0) << 6 |
                            (order == 0) << 7 | (order > 0) << 8 |
                            (order == std::partial_ordering::unordered) << 9);
    }
    case Operation::Negate: return valueOutcome(-a);
    case Operation::Absolute: return valueOutcome(absoluteValue(a));
    case Operation::Floor: return valueOutcome(floorExtended(a));
    case Operation::NearestWhole: return valueOutcome(nearestWhole(a));
    case Operation::NearestInt64:
      return integerOutcome(static_cast<std::uint64_t>(nearestInt64(a)));
    case Operation::SmallWholeToUint64:
      // Its domain: a whole number from 0 to below 2^53.
      return integerOutcome(smallWholeToUint64(T(c.word % (std::uint64_t{1} << 53))));
    case Operation::BinaryExponent:
      return integerOutcome(
          static_cast<std::uint64_t>(static_cast<std::int64_t>(binaryExponent(a))));
    case Operation::ToDouble:
      return integerOutcome(std::bit_cast<std::uint64_t>(static_cast<double>(a)));
    case Operation::ToFloat:
      return integerOutcome(std::bit_cast<std::uint32_t>(static_cast<float>(a)));
    case Operation::FromDouble: return valueOutcome(T(std::bit_cast<double>(c.word)));
    case Operation::FromFloat:
      return valueOutcome(T(std::bit_cast<float>(static_cast<std::uint32_t>(c.word))));
    case Operation::FromInt64: return valueOutcome(T(static_cast<std::int64_t>(c.word)));
    case Operation::FromUint64: return valueOutcome(T(c.word));
    case Operation::FromInt32: return valueOutcome(T(static_cast<std::int32_t>(c.word)));
    case Operation::FromInt16: return valueOutcome(T(static_cast<std::int16_t>(c.word)));
    case Operation::ProductToDouble: {
      const double product =
          T::productToDouble(std::bit_cast<double>(c.word), std::bit_cast<double>(c.otherWord));
      // Of two signalling operands the x87 passes on the larger payload when
      // both are loaded first (GCC), but the first when the second is taken
      // from memory by the product itself (clang): only "not a number" is
      // the format's.
      return integerOutcome(std::isnan(product) ? 0x7ff8000000000000
                                                : std::bit_cast<std::uint64_t>(product));
    }
    case Operation::DecimalValue:
    case Operation::Count: break;
  }
  return {};
}

// The reader's decimal conversion, in the build's type, and glibc's.
inline Outcome decimalOutcome(const Case& c) {
  return valueOutcome(decimalToExtended(decimalDigits(c.word), decimalScale(c.scale)));
}
inline Outcome strtoldOutcome(const Case& c) {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 "e%d", decimalDigits(c.word), decimalScale(c.scale));
  return valueOutcome(HardExtended(std::strtold(text, nullptr)));
}

inline Outcome softOutcome(const Case& c) {
  return c.operation == Operation::DecimalValue ? decimalOutcome(c) : evaluate<SoftExtended>(c);
}
inline Outcome hardOutcome(const Case& c) {
  return c.operation == Operation::DecimalValue ? strtoldOutcome(c) : evaluate<HardExtended>(c);
}

inline std::string describe(const Case& c, const Outcome& soft, const Outcome& hard) {
  char text[320];
  std::snprintf(text, sizeof text,
                "%s of %04x:%016" PRIx64 " and %04x:%016" PRIx64 " (words %016" PRIx64
                " %016" PRIx64 ", scale %d): software %04x:%016" PRIx64 " / %016" PRIx64
                ", x87 %04x:%016" PRIx64 " / %016" PRIx64,
                OperationNames[static_cast<std::size_t>(c.operation)], c.aSignAndExponent,
                c.aSignificand, c.bSignAndExponent, c.bSignificand, c.word, c.otherWord, c.scale,
                soft.signAndExponent, soft.significand, soft.integer, hard.signAndExponent,
                hard.significand, hard.integer);
  return text;
}

// --- Operands ---

// A small, fast generator (splitmix64): the long run draws billions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

// A significand of few bits, or one just above or below a power of two:
// the values whose sums, products and quotients land on ties and carries.
inline std::uint64_t edgeSignificand(Random& random) {
  switch (random.below(4)) {
    case 0: return random.next() << random.below(64);  // trailing zeros
    case 1: return ~std::uint64_t{0} - random.below(4);
    case 2: return (std::uint64_t{1} << 63) + random.below(4);
    default: {
      std::uint64_t bits = 0;
      for (int n = static_cast<int>(random.below(5)); n >= 0; --n)
        bits |= std::uint64_t{1} << random.below(64);
      return bits;
    }
  }
}

// Any value, each kind often enough to matter.
inline SoftExtended drawValue(Random& random) {
  const auto sign = static_cast<std::uint16_t>(random.below(2) != 0 ? SoftExtended::SignBit : 0);
  const auto biasedNear = [&](int centre, int spread) {
    const int e = centre +
                  static_cast<int>(random.below(2 * static_cast<std::uint64_t>(spread) + 1)) -
                  spread;
    return static_cast<std::uint16_t>(e < 0 ? 0 : e > 0x7ffe ? 0x7ffe : e);
  };
  const std::uint64_t significand = random.below(3) == 0 ? edgeSignificand(random) : random.next();
  switch (random.below(16)) {
    case 0:
    case 1:
    case 2:
      return canonical(static_cast<std::uint16_t>(random.next()), random.next());  // any pattern
    case 3:
    case 4:
    case 5:
    case 6: return canonical(sign | biasedNear(SoftExtended::Bias, 70), significand);  // near 1
    case 7: return canonical(sign | biasedNear(1, 70), significand);       // at the subnormals
    case 8: return canonical(sign, significand);                           // subnormal
    case 9: return canonical(sign | biasedNear(0x7ffe, 70), significand);  // at the overflow
    case 10: return SoftExtended::fromBits(sign, 0);                       // zero
    case 11: return SoftExtended::infinity(sign != 0);
    case 12:  // not a number, quiet or signalling, any payload (not the infinity's)
      return canonical(sign | SoftExtended::ExponentMask,
                       (random.next() | (random.below(2) << 62)) | (random.below(2) ? 1 : 0) | 2);
    case 13: return SoftExtended(std::bit_cast<double>(random.next()));  // what 64-bit floats hold
    case 14: return SoftExtended(static_cast<std::int64_t>(random.next()) >> random.below(64));
    default: return canonical(sign | biasedNear(SoftExtended::Bias, 16000), significand);
  }
}

// A second operand close to the first in the way that tests `operation`:
// a sum that cancels or carries, a product or quotient at the range's edges.
inline SoftExtended drawPartner(Random& random, SoftExtended a, Operation operation) {
  if (isNaN(a) && random.below(2) == 0) {
    // The same payload, of either sign and either kind: the x87's choice
    // between two of them.
    const std::uint64_t quiet = random.below(2) != 0 ? SoftExtended::QuietBit : 0;
    return canonical(static_cast<std::uint16_t>(a.signAndExponent() ^ (random.below(2) << 15)),
                     a.significand() ^ quiet);
  }
  if (random.below(2) == 0 || !isFinite(a)) return drawValue(random);
  const int field = a.signAndExponent() & SoftExtended::ExponentMask;
  const auto sign = static_cast<std::uint16_t>(random.below(2) != 0 ? SoftExtended::SignBit : 0);
  const std::uint64_t significand = random.below(2) == 0 ? edgeSignificand(random) : random.next();
  int e = field;
  switch (operation) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Compare:
      if (random.below(4) == 0) {  // a neighbour of a, or a itself
        const std::uint64_t s = a.significand() + random.below(5) - 2;
        return canonical(static_cast<std::uint16_t>(sign | field), s);
      }
      e = field - static_cast<int>(random.below(70)) + 2;
      break;
    case Operation::Multiply:
    case Operation::Divide: {
      // Aim the result's exponent at the subnormals, the overflow or 1.
      const int target = random.below(3) == 0   ? 1 + static_cast<int>(random.below(140)) - 70
                         : random.below(2) == 0 ? 0x7ffe + static_cast<int>(random.below(6)) - 3
                                                : SoftExtended::Bias;
      e = operation == Operation::Multiply ? target - field + SoftExtended::Bias
                                           : field - target + SoftExtended::Bias;
      e += static_cast<int>(random.below(3)) - 1;
      break;
    }
    default: return drawValue(random);
  }
  e = e < 0 ? 0 : e > 0x7ffe ? 0x7ffe : e;
  return canonical(static_cast<std::uint16_t>(sign | e), significand);
}

// A whole number near a half, for the roundings to whole numbers.
inline SoftExtended drawNearHalf(Random& random) {
  const int bits = static_cast<int>(random.below(66));  // whole bits 0..65
  const std::uint64_t whole = bits == 0 ? 0 : random.next() >> (64 - (bits > 64 ? 64 : bits));
  const SoftExtended half = SoftExtended(whole) + SoftExtended(0.5);
  const SoftExtended nudge = SoftExtended::fromBits(
      static_cast<std::uint16_t>(SoftExtended::Bias - 64 + static_cast<int>(random.below(4))),
      SoftExtended::IntegerBit);
  const SoftExtended x = random.below(3) == 0 ? half
                         : random.below(2)    ? half + nudge
                                              : half - nudge;
  return random.below(2) ? -x : x;
}

// A case of `operation`.
inline Case drawCase(Random& random, Operation operation) {
  SoftExtended a = drawValue(random);
  if ((operation == Operation::Floor || operation == Operation::NearestWhole ||
       operation == Operation::NearestInt64) &&
      random.below(2) == 0)
    a = drawNearHalf(random);
  if (operation == Operation::ToDouble || operation == Operation::ToFloat) {
    // Half the time at the narrower format's subnormals and overflow.
    const int bias = operation == Operation::ToDouble ? 1023 : 127;
    const int width = operation == Operation::ToDouble ? 52 : 23;
    if (random.below(2) == 0) {
      const int edge = random.below(2) == 0
                           ? 1 - bias - width - 2 + static_cast<int>(random.below(width + 4))
                           : bias - 2 + static_cast<int>(random.below(4));
      const auto sign =
          static_cast<std::uint16_t>(random.below(2) != 0 ? SoftExtended::SignBit : 0);
      const std::uint64_t s = random.below(2) == 0 ? edgeSignificand(random) : random.next();
      a = canonical(static_cast<std::uint16_t>(sign | (edge + SoftExtended::Bias)), s);
    }
  }
  const SoftExtended b = drawPartner(random, a, operation);
  Case c;
  c.operation = operation;
  c.aSignAndExponent = a.signAndExponent();
  c.aSignificand = a.significand();
  c.bSignAndExponent = b.signAndExponent();
  c.bSignificand = b.significand();
  c.word = random.next();
  if (operation == Operation::FromDouble || operation == Operation::FromFloat) {
    // Half the time the exponent field of a zero or subnormal, or of an
    // infinity or not-a-number (a zero fraction a quarter of those times).
    const bool wide = operation == Operation::FromDouble;
    const int fractionBits = wide ? 52 : 23;
    const std::uint64_t exponentField = (std::uint64_t{1} << (wide ? 11 : 8)) - 1;
    if (random.below(2) == 0) {
      const std::uint64_t field = random.below(2) == 0 ? 0 : exponentField;
      const std::uint64_t fraction =
          random.below(4) == 0 ? 0 : c.word & ((std::uint64_t{1} << fractionBits) - 1);
      c.word =
          random.below(2) << (fractionBits + (wide ? 11 : 8)) | field << fractionBits | fraction;
    }
  }
  if (operation == Operation::ProductToDouble) {
    // Two 64-bit floats: any two; with a product at the edges of the 64-bit
    // range (its subnormals and its overflow); of few bits (ties); with a
    // product that is a tie in this format and then at or next to one of
    // the 64-bit floats (where the first rounding decides the second); or
    // (1 + k 2^-52)(2 - 2k 2^-52) = 2 - 2k^2 2^-104, which rounds up to 2.
    double x = static_cast<double>(a);
    double y = static_cast<double>(b);
    const auto ofParts = [](std::uint64_t sign, int exponent, std::uint64_t fraction) {
      return std::bit_cast<double>(sign << 63 | static_cast<std::uint64_t>(exponent + 1023) << 52 |
                                   (fraction & 0x000fffffffffffff));
    };
    const int xExponent = static_cast<int>(random.below(200)) - 100;
    switch (random.below(5)) {
      case 0: break;
      case 4: {
        // An odd 65-bit product p = ox oy: its last bit is the first
        // rounding's half, and bits 1 to 12 are chosen (mod 2^13) to make
        // the 64-bit float's rounding a tie or next to one.
        constexpr std::array<std::uint64_t, 4> Ends = {2049, 6145, 2047, 6143};
        const std::uint64_t oy = (random.next() >> 32) | 1 | std::uint64_t{1} << 31;
        std::uint64_t inverse = oy;  // oy^-1 mod 2^13 by Newton's steps
        for (int step = 0; step < 4; ++step) inverse *= 2 - oy * inverse;
        std::uint64_t ox =
            ((random.next() >> 31) | std::uint64_t{1} << 32) & ~std::uint64_t{0x1fff};
        ox |= (Ends[random.below(4)] * inverse) & 0x1fff;
        x = ofParts(random.below(2), xExponent, ox << 20);
        y = ofParts(random.below(2), static_cast<int>(random.below(200)) - 100, oy << 21);
        break;
      }
      case 1:
        if (std::isfinite(x) && x != 0) {
          const int exponent =
              static_cast<int>(std::bit_cast<std::uint64_t>(x) >> 52 & 0x7ff) - 1023;
          const int target = random.below(2) == 0 ? -1022 - static_cast<int>(random.below(60))
                                                  : 1023 - static_cast<int>(random.below(3));
          y = ofParts(random.below(2), std::clamp(target - exponent, -1022, 1023), random.next());
        }
        break;
      case 2:
        x = ofParts(random.below(2), xExponent, edgeSignificand(random) >> 11);
        y = ofParts(random.below(2), static_cast<int>(random.below(200)) - 100,
                    edgeSignificand(random) >> 11);
        break;
      default: {
        const std::uint64_t k = random.next() >> (44 + random.below(20));
        x = ofParts(random.below(2), xExponent, k);
        y = ofParts(random.below(2), static_cast<int>(random.below(200)) - 100,
                    (std::uint64_t{1} << 52) - 2 * k);
      }
    }
    c.word = std::bit_cast<std::uint64_t>(x);
    c.otherWord = std::bit_cast<std::uint64_t>(y);
  }
  if (operation == Operation::DecimalValue) {
    // 1 to 18 digits, some with trailing zeros.
    std::uint64_t digits = c.word % 1000000000000000000 >> random.below(60);
    for (auto zeros = random.below(4); zeros > 0 && digits < 100000000000000000; --zeros)
      digits *= 10;
    c.word = digits;
    c.scale = static_cast<int>(random.below(2 * LargestDecimalScale + 1)) - LargestDecimalScale;
  }
  return c;
}

// The case made of arbitrary bytes, as the fuzzer hands them.
inline Case caseOfBytes(const std::uint8_t* data, std::size_t size) {
  auto take = [&](int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size)
      value |= std::uint64_t{*data} << (8 * i);
    return value;
  };
  Case c;
  c.operation = static_cast<Operation>(take(1) % OperationCount);
  const auto aTop = static_cast<std::uint16_t>(take(2));
  const SoftExtended a = canonical(aTop, take(8));
  const auto bTop = static_cast<std::uint16_t>(take(2));
  const SoftExtended b = canonical(bTop, take(8));
  c.aSignAndExponent = a.signAndExponent();
  c.aSignificand = a.significand();
  c.bSignAndExponent = b.signAndExponent();
  c.bSignificand = b.significand();
  c.word = take(8);
  c.otherWord = take(8);
  c.scale = static_cast<int>(static_cast<std::int16_t>(take(2)));
  return c;
}

}  // namespace qv::differential
