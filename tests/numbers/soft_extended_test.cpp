// The software extended type: worked cases that hold on any machine, then the
// same operations against the x87 bit for bit on a sample of edge-seeking
// operands (the long run of bench/extended_differential.cpp draws the same
// kinds of operands by the billion).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numbers/DecimalToExtended.h"
#include "numbers/NumberText.h"
#include "tests/numbers/ExtendedBits.h"
#include "tests/numbers/ExtendedDifferential.h"

namespace qv::testing {
namespace {

using differential::Operation;
using S = SoftExtended;

// Checks the software 80-bit extended type in two ways: small tables of worked cases with expected
// bit patterns, and seeded random comparisons with native arithmetic. Operands are built from raw
// sign, exponent and significand fields or as exact powers of two, so the tables state roundings
// that can be worked out by hand. Results are mostly compared as bits, because ordinary equality
// cannot tell the two zeros apart or match a not-a-number. The comparisons with the x87 run only
// where long double has the same 80-bit format and are skipped elsewhere; the tables need no such
// hardware.
constexpr std::uint64_t IntegerBit = S::IntegerBit;

S bits(std::uint16_t signAndExponent, std::uint64_t significand) {
  // The top bit of the first argument is the sign and the other 15 the biased exponent. The
  // significand carries its leading bit explicitly, so a normal value must have IntegerBit set.
  return S::fromBits(signAndExponent, significand);
}
// 2^e, a normal or subnormal value.
S powerOfTwo(int e) {
  // Valid for e from -16445 to 16383. With the bias of 16383, 2^0 gets the exponent field 0x3fff.
  if (e >= 1 - S::Bias) return bits(static_cast<std::uint16_t>(e + S::Bias), IntegerBit);
  // Below 2^-16382 the exponent field stays 0 and the single bit moves down instead: e = -16383
  // gives bit 62, and e = -16445 gives bit 0. A smaller e would make the shift count negative.
  return bits(0, std::uint64_t{1} << (63 - (1 - S::Bias - e)));
}

// Same bits, not merely equal (so -0 differs from +0, and a not-a-number
// from another one).
void expectBits(S actual, S expected, const std::string& what) {
  // Compares the textual form of the bits, which also makes a failure readable.
  EXPECT_EQ(extendedBits(actual), extendedBits(expected)) << what;
}

TEST(SoftExtended, RoundsSumsToNearestWithTiesToEven) {
  const S one = 1;
  // The significand has 64 bits, so the value after 1 is 1 + 2^-63. Half that step, 2^-64, is the
  // tie used below.
  const S ulp = powerOfTwo(-63);
  // An even significand wins a tie: 1 ends in a zero bit and stays, while 1 + ulp ends in a one
  // and moves up to 1 + 2 ulp. At the top of the range one unit is 2^16320, so adding 2^16319 is a
  // tie whose even neighbour is 2^16384, which the format cannot hold. The two subnormals add to a
  // significand with its top bit set, and the exponent field must then become 1.
  const struct {
    const char* name;
    S sum;
    S expected;
  } cases[] = {
      {"half an ulp above 1: the tie goes to 1", one + powerOfTwo(-64), one},
      {"half an ulp above 1 + ulp: the tie goes up", (one + ulp) + powerOfTwo(-64),
       one + ulp + ulp},
      {"just above half an ulp rounds up", one + (powerOfTwo(-64) + powerOfTwo(-120)), one + ulp},
      {"far below half an ulp is lost", one + powerOfTwo(-2000), one},
      {"far below, taken away, rounds back to 1", one - powerOfTwo(-2000), one},
      {"a carry out of the significand", bits(0x3fff, ~std::uint64_t{0}) + powerOfTwo(-64), 2},
      {"cancellation is exact", (one + ulp) - one, ulp},
      {"x - x is +0", S(5) - S(5), bits(0, 0)},
      {"-0 + -0 is -0", -S() + -S(), bits(0x8000, 0)},
      {"-0 + +0 is +0", -S() + S(), bits(0, 0)},
      {"largest + largest overflows", S::largest() + S::largest(), S::infinity()},
      {"largest + half its ulp: the tie goes up, beyond the range",
       S::largest() + powerOfTwo(16383 - 64), S::infinity()},
      {"two subnormals give a normal", bits(0, 0x4000000000000000) + bits(0, 0x4000000000000000),
       bits(1, IntegerBit)},
  };
  for (const auto& c : cases) expectBits(c.sum, c.expected, c.name);
}

TEST(SoftExtended, ProductsAndQuotientsAtTheRangesEdges) {
  // The smallest normal value has exponent field 1. Halving it keeps the field at 0 and shifts the
  // significand right by one.
  const S smallestNormal = powerOfTwo(-16382);
  // This is 2^-16445, the spacing of all subnormals, so the results near it show directly which
  // way a fraction of one unit rounds.
  const S smallestSubnormal = bits(0, 1);
  // A worked quotient: 1/3 is 1.0101... times 2^-2, so the exponent field is 0x3fff - 2 = 0x3ffd.
  // The 64 kept bits end in ...1010 and the dropped ones begin with 1, which turns the last A into
  // B. Zero divisors take part in the sign too: -1 by +0 and 1 by -0 both give minus infinity.
  const struct {
    const char* name;
    S result;
    S expected;
  } cases[] = {
      {"exact product", S(3) * S(7), 21},
      {"a product that becomes subnormal", smallestNormal * S(0.5), bits(0, IntegerBit >> 1)},
      {"half the smallest subnormal: the tie goes to 0", smallestSubnormal * S(0.5), bits(0, 0)},
      {"three quarters of it rounds up to it", smallestSubnormal * S(0.75), smallestSubnormal},
      {"a subnormal times 2^64 is normal again", bits(0, 3) * powerOfTwo(64),
       S(3) * powerOfTwo(-16381)},
      {"the negative underflow keeps its sign", -smallestSubnormal * S(0.25), bits(0x8000, 0)},
      {"a product beyond the range", S::largest() * S(2), S::infinity()},
      {"1/3, rounded", S(1) / S(3), bits(0x3ffd, 0xAAAAAAAAAAAAAAAB)},
      {"2/3, rounded", S(2) / S(3), bits(0x3ffe, 0xAAAAAAAAAAAAAAAB)},
      {"7/100", S(7) / S(100), bits(0x3ffb, 0x8F5C28F5C28F5C29)},
      {"a quotient below the range", smallestSubnormal / S(3), bits(0, 0)},
      {"a quotient beyond the range", S::largest() / S(0.5), S::infinity()},
      {"by zero", S(-1) / S(), S::infinity(true)},
      {"by minus zero", S(1) / -S(), S::infinity(true)},
      {"finite by infinity", S(-1) / S::infinity(), bits(0x8000, 0)},
  };
  for (const auto& c : cases) expectBits(c.result, c.expected, c.name);
}

// The x87's rules for a not-a-number: an invalid operation gives its
// negative quiet one; an operand that is one is passed on made quiet; of
// two, the one with the larger significand, of equal ones the positive.
TEST(SoftExtended, NotANumberAsTheX87MakesAndPassesIt) {
  const S invalid = bits(0xffff, 0xC000000000000000);
  const S quiet = bits(0x7fff, 0xC000000000000005);
  // Signalling because bit 62 is clear. Making it quiet sets that bit and keeps the payload and
  // sign, giving 0xC000000000000007.
  const S signalling = bits(0xffff, 0x8000000000000007);
  const S negativeQuiet = bits(0xffff, 0xC000000000000005);
  // In the pair of a quiet and a signalling operand, the signalling one would have the larger
  // significand if it were made quiet first, 7 against 5 at the end. The expected result is the
  // other one, so the choice has to be made on the operands as they came in. Negation only flips
  // the sign bit and leaves a signalling value signalling.
  const struct {
    const char* name;
    S result;
    S expected;
  } cases[] = {
      {"0/0", S() / S(), invalid},
      {"inf/inf", S::infinity() / S::infinity(true), invalid},
      {"inf - inf", S::infinity() - S::infinity(), invalid},
      {"0 * inf", S() * S::infinity(), invalid},
      {"a quiet operand passes", S(1) + quiet, quiet},
      {"a signalling one is made quiet", signalling * S(2), bits(0xffff, 0xC000000000000007)},
      {"the quiet one of a quiet and a signalling", signalling - quiet, quiet},
      {"the larger significand", quiet / bits(0x7fff, 0xC000000000000001), quiet},
      {"of equal significands the positive", negativeQuiet + quiet, quiet},
      {"negation keeps it as it is", -signalling, bits(0x7fff, 0x8000000000000007)},
      {"the floor makes it quiet", floorExtended(signalling), bits(0xffff, 0xC000000000000007)},
  };
  for (const auto& c : cases) expectBits(c.result, c.expected, c.name);
  // A not-a-number is unequal even to itself, so only != holds. This is why the tables compare
  // bits.
  EXPECT_FALSE(quiet == quiet);
  EXPECT_TRUE(quiet != quiet);
  // All four ordered comparisons must be false, so none may be written as the negation of another.
  EXPECT_FALSE(quiet < S(1) || quiet > S(1) || quiet <= S(1) || quiet >= S(1));
  // The zeros differ in their bits but compare equal, and neither is less than the other.
  EXPECT_TRUE(S() == -S());
  EXPECT_FALSE(-S() < S());
  EXPECT_TRUE(S::infinity(true) < -S::largest());
  EXPECT_TRUE(bits(0, 1) > S());
}

TEST(SoftExtended, ConversionsToTheNarrowerFormatsRoundOnce) {
  // A double keeps 53 bits, so the tie above 1 is at 2^-53. Adding 2^-63, the last bit of the
  // extended significand, is enough to push it up. Below 2^-1022 fewer bits remain and the unit is
  // 2^-1074; rounding to 53 bits first and to that unit afterwards could decide a tie wrongly, so
  // the position has to be found before the single rounding.
  const struct {
    const char* name;
    S value;
    double expected;
  } doubles[] = {
      {"1/3", S(1) / S(3), 1.0 / 3},
      {"a tie goes to even", S(1) + powerOfTwo(-53), 1.0},
      {"above the tie goes up", S(1) + powerOfTwo(-53) + powerOfTwo(-63), 1.0 + 0x1p-52},
      {"the largest double", S(1.7976931348623157e308), 1.7976931348623157e308},
      {"rounding up beyond the largest", S(1.7976931348623157e308) + powerOfTwo(970), INFINITY},
      {"the smallest subnormal", powerOfTwo(-1074), 0x1p-1074},
      {"half of it: the tie goes to 0", powerOfTwo(-1075), 0.0},
      {"above half of it rounds up", powerOfTwo(-1075) + powerOfTwo(-1100), 0x1p-1074},
      {"one and a half of it: the tie goes to two", powerOfTwo(-1074) * S(1.5), 0x1p-1073},
      {"the largest subnormal rounded up to the smallest normal",
       powerOfTwo(-1022) - powerOfTwo(-1090), 0x1p-1022},
      {"far below: a signed zero", -powerOfTwo(-5000), -0.0},
  };
  for (const auto& c : doubles) {
    const double converted = static_cast<double>(c.value);
    // Compared as bits, since == would accept 0.0 where -0.0 is expected.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(converted), std::bit_cast<std::uint64_t>(c.expected))
        << c.name;
  }
  EXPECT_EQ(static_cast<float>(S(1) / S(3)), 1.0f / 3);
  EXPECT_EQ(static_cast<float>(powerOfTwo(-149)), 0x1p-149f);
  // Half the smallest float subnormal is a tie, and zero is the even neighbour.
  EXPECT_EQ(static_cast<float>(powerOfTwo(-150)), 0.0f);
  // This is 2^128 - 2^103, halfway between the largest float and 2^128. The tie goes to the even
  // side, which is out of range.
  EXPECT_EQ(static_cast<float>(S(3.4028235677973366e38)),
            INFINITY);  // the float range's rounding edge
  // A not-a-number keeps its sign and the top of its payload, made quiet.
  const double nan = static_cast<double>(bits(0xffff, 0x8000000000000800));
  // The 11 lowest significand bits have no place in a double. Bit 11 of 0x8000000000000800
  // therefore becomes bit 0, and the quiet bit is added as the 8 after fff.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(nan), 0xfff8000000000001);
}

TEST(SoftExtended, ConversionsFromIntegersAndFloatsAreExact) {
  expectBits(S(0), bits(0, 0), "0 has no sign");
  expectBits(S(-1), bits(0xbfff, IntegerBit), "-1");
  // The magnitude 2^63 does not fit a signed 64-bit integer, so the conversion must not simply
  // negate the argument. The exponent field is 16383 + 63 = 0x403e, with the sign bit on top.
  expectBits(S(INT64_MIN), bits(0xc03e, IntegerBit), "-2^63");
  // Fills all 64 significand bits. A detour through double would round it up to 2^64.
  expectBits(S(UINT64_MAX), bits(0x403e, ~std::uint64_t{0}), "2^64 - 1");
  expectBits(S(std::int16_t{-32768}), bits(0xc00e, IntegerBit), "-32768");
  // Subnormal as a double but normal here, so the leading bit has to be moved up to bit 63 and the
  // exponent lowered to match.
  expectBits(S(0x1p-1074), powerOfTwo(-1074), "the smallest double subnormal");
  expectBits(S(-0.0), bits(0x8000, 0), "-0.0");
  expectBits(S(0x1p-149f), powerOfTwo(-149), "the smallest float subnormal");
  // A signalling 64-bit not-a-number is made quiet as it is loaded.
  expectBits(S(std::bit_cast<double>(std::uint64_t{0x7ff0000000000001})),
             bits(0x7fff, 0xC000000000000800), "a double's not-a-number");
}

TEST(SoftExtended, RoundingToWholeNumbers) {
  // Columns are the operand, its floor, the nearest whole number with ties to even, and that
  // number as an integer. A result that rounds to zero keeps the operand's sign, so -0.25 gives
  // -0. 2^63 - 0.5 still fits the 64-bit significand, but it rounds to 2^63, one more than the
  // largest signed integer, and gives INT64_MIN like the other values out of range. -2^63 gives
  // the same number because it is the right answer.
  const struct {
    S x;
    S floor;
    S nearest;
    std::int64_t integer;
  } cases[] = {
      {2.5, 2, 2, 2},
      {3.5, 3, 4, 4},
      {-2.5, -3, -2, -2},
      {-0.25, -1, -S(), 0},
      {0.5, 0, 0, 0},
      {0.75, 0, 1, 1},
      {-0.75, -1, -1, -1},
      {-S(), -S(), -S(), 0},
      {bits(0, 1), 0, 0, 0},
      {4503599627370497.5L, 4503599627370497.0, 4503599627370498.0, 4503599627370498},
      {S(0x1p62) + S(0.5), 0x1p62, 0x1p62, std::int64_t{1} << 62},
      {powerOfTwo(63) - S(0.5), powerOfTwo(63) - S(1), powerOfTwo(63), INT64_MIN},  // out of range
      {-powerOfTwo(63), -powerOfTwo(63), -powerOfTwo(63), INT64_MIN},
      {S(1e30), 1e30, 1e30, INT64_MIN},
  };
  for (const auto& c : cases) {
    expectBits(floorExtended(c.x), c.floor, "floor of " + extendedBits(c.x));
    expectBits(nearestWhole(c.x), c.nearest, "nearest of " + extendedBits(c.x));
    EXPECT_EQ(nearestInt64(c.x), c.integer) << extendedBits(c.x);
  }
  // A not-a-number shares the out-of-range result, so a caller cannot tell it from a true -2^63 by
  // the integer alone.
  EXPECT_EQ(nearestInt64(S::quietNaN()), INT64_MIN);
  EXPECT_EQ(smallWholeToUint64(S(9007199254740991.0)), 9007199254740991u);
  // The exponent is that of the leading one bit, also for a subnormal whose exponent field is 0.
  EXPECT_EQ(binaryExponent(bits(0, 1)), -16445);
  EXPECT_EQ(binaryExponent(S(0.75)), -1);
}

TEST(SoftExtended, LongDoubleConstantsCarryTheirValues) {
  // Far beyond the range of a double, so the constant cannot have passed through one.
  expectBits(S(0x1p16000L), powerOfTwo(16000), "2^16000");
  // 1.5 * 2^-16440 is 48 units of 2^-16445.
  expectBits(S(-0x1.8p-16440L), bits(0x8000, 48), "a subnormal");
  // Both sides are the value nearest to 0.1, one reached from the literal and the other by a
  // rounded division, so the bits must agree.
  expectBits(S(-0.1L), -(S(1) / S(10)), "-0.1");
  EXPECT_EQ(extendedBits(S(1e300L)), extendedBits(decimalToExtended(1, 300)));
  const S third = S(1) / S(3);
  expectBits(S(static_cast<long double>(third)), third, "1/3 there and back");
  EXPECT_EQ(static_cast<long double>(bits(0, 5)), 5 * 0x1p-16445L);
  EXPECT_EQ(static_cast<long double>(-powerOfTwo(-16382)), -0x1p-16382L);
}

// The power by logarithm, |b|^x: exact where the true power is a power of
// two, and the special values of exp2(x log2|b|).
TEST(SoftExtended, PowerByLogarithmExactAndSpecialValues) {
  const S infinity = S::infinity();
  // The edge cases follow from the logarithm: 4 to 8191.5 is 2^(2 * 8191.5) = 2^16383, and 10 to
  // 5000.5 is about 2^16611, beyond the range. A base of 0 has the logarithm minus infinity, so
  // the sign of the exponent decides between 0 and infinity.
  const struct {
    const char* name;
    S base;
    S exponent;
    S expected;
  } cases[] = {
      {"4 to 0.5", 4, 0.5, 2},
      {"0.25 to 1.5", 0.25, 1.5, 0.125},
      {"4 to 8191.5: the largest power of two", 4, 8191.5, powerOfTwo(16383)},
      {"0.5 to 16445: the smallest subnormal", 0.5, 16445.0, powerOfTwo(-16445)},
      {"half the smallest subnormal: the tie goes to 0", powerOfTwo(-1), 16446.0, 0},
      {"beyond the range", 10, 5000.5, infinity},
      {"below the range", 10, -5000.5, 0},
      {"a negative base is taken as its magnitude", -4, 0.5, 2},
      {"1 to any power", 1, 12345.678, 1},
      {"to 0", 7.5, 0, 1},
      {"0 to a positive power", 0, 0.5, 0},
      {"0 to a negative power", 0, -0.5, infinity},
      {"infinity to a positive power", infinity, 2.5, infinity},
      {"infinity to a negative power", infinity, -2.5, 0},
      {"below 1 to infinity", 0.5, infinity, 0},
      {"below 1 to minus infinity", 0.5, -infinity, infinity},
      {"above 1 to infinity", 3, infinity, infinity},
  };
  for (const auto& c : cases) expectBits(magnitudePower(c.base, c.exponent), c.expected, c.name);
  // log2(1) is 0, and 0 times infinity is invalid. The C library's pow gives 1 here, so it cannot
  // stand in for this function.
  EXPECT_TRUE(isNaN(magnitudePower(1, infinity)));
  EXPECT_TRUE(isNaN(magnitudePower(S::quietNaN(), 2)));
  EXPECT_TRUE(isNaN(magnitudePower(2, S::quietNaN())));
}

// The units in the last place of the larger between two close finite values
// of the same sign (their difference is exact).
double ulpsApart(S a, S b) {
  const S larger = absoluteValue(a) > absoluteValue(b) ? absoluteValue(a) : absoluteValue(b);
  // Subnormals all share the spacing 2^-16445, so the exponent is held at -16382 or above before
  // 63 is taken off.
  const S ulp = powerOfTwo(std::max(binaryExponent(larger), 1 - S::Bias) - 63);
  return static_cast<double>(absoluteValue(a - b) / ulp);
}

// Against the x87's exp2(x log2|b|), which rounds t = x log2|b| to 64 bits
// first (and log2|b| before that): up to about 2|t| units of its own
// error, and a unit each for the two library functions.
TEST(SoftExtended, PowerByLogarithmNearTheX87s) {
  if (!LongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  // A fixed seed draws the same operands on each run, so a failure can be repeated.
  differential::Random random(99);
  double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto exponent = static_cast<int>(random.below(200)) - 100;
    // 53 random bits scaled to a fraction and raised by 1 give a significand from 1 to 2; the
    // power of two then spreads the bases over some 200 binary orders.
    const S base = S(static_cast<double>(random.next() >> 11) * 0x1p-53 + 1) * powerOfTwo(exponent);
    // log2 of the result, spread over the whole range and near 0.
    const long double t =
        random.below(2) == 0
            ? static_cast<long double>(static_cast<std::int64_t>(random.below(32000)) - 16000)
            : std::ldexp(1.0L, -static_cast<int>(random.below(60)));
    const long double plainBase = static_cast<long double>(base);
    // Dividing by log2 of the base aims the result at 2^t. The extra quarter shifts its logarithm
    // by at most about 25, so even t = -16000 stays in the normal range.
    const S x = t / std::log2(plainBase) + 0.25L;
    const S soft = magnitudePower(base, x);
    const S hard = static_cast<long double>(
        magnitudePower(HardExtended(plainBase), HardExtended(static_cast<long double>(x))));
    // A distance in units of the last place means nothing for zero, an infinity or a not-a-number.
    if (!isFinite(hard) || hard == S()) continue;
    const long double logOfResult = std::fabs(static_cast<long double>(x) * std::log2(plainBase));
    const double apart = ulpsApart(soft, hard);
    // The allowance grows with the logarithm of the result: 32 units for a result near 2^10, about
    // 48000 near 2^16000.
    EXPECT_LE(apart, 2 + 3 * static_cast<double>(logOfResult))
        << extendedBits(base) << " to " << extendedBits(x);
    worst = std::max(worst, apart / (2 + static_cast<double>(logOfResult)));
  }
  // Only recorded in the test report, not checked; the limit above is what can fail.
  RecordProperty("worstRatio", std::to_string(worst));
}

// The 128-bit binary format, long double on arm64: every value of this
// format is one of it exactly, and back it rounds once.
TEST(SoftExtended, TheWiderBinaryFormat) {
  using Quad = S::Quad;
  // The quad format does not store the leading one bit, so 1 has an all-zero fraction, and -1.5
  // sets just the fraction's top bit, bit 47 of the high word.
  const auto same = [](Quad a, Quad b) { return a.low == b.low && a.high == b.high; };
  EXPECT_TRUE(same(S(1).toQuad(), Quad{0, 0x3fff000000000000}));
  EXPECT_TRUE(same(S(-1.5).toQuad(), Quad{0, 0xbfff800000000000}));
  EXPECT_TRUE(same(powerOfTwo(-16382).toQuad(), Quad{0, 0x0001000000000000}));
  // Both formats have the same exponent range, but the quad's subnormal unit is 2^-16494. 2^-16445
  // is 2^49 of those units, hence bit 49.
  EXPECT_TRUE(same(bits(0, 1).toQuad(), Quad{std::uint64_t{1} << 49, 0}));  // 2^-16445
  EXPECT_TRUE(same(S::infinity(true).toQuad(), Quad{0, 0xffff000000000000}));
  const struct {
    const char* name;
    Quad quad;
    S expected;
  } rounded[] = {
      // 2^-64 is bit 48 of the low word, 2^-112 its bit 0.
      {"1 + 2^-64: the tie goes to 1", {std::uint64_t{1} << 48, 0x3fff000000000000}, 1},
      {"1 + 2^-64 + 2^-112 rounds up",
       {std::uint64_t{1} << 48 | 1, 0x3fff000000000000},
       S(1) + powerOfTwo(-63)},
      {"1 + 3 * 2^-64: the tie goes up to even",
       {std::uint64_t{3} << 48, 0x3fff000000000000},
       S(1) + powerOfTwo(-62)},
      {"2^-16446: the tie goes to 0", {std::uint64_t{1} << 48, 0}, 0},
      {"3 * 2^-16446 rounds to 2 * 2^-16445", {std::uint64_t{3} << 48, 0}, bits(0, 2)},
      {"the largest value rounds up beyond the range",
       {~std::uint64_t{0}, 0x7ffeffffffffffff},
       S::infinity()},
      {"the smallest subnormal is below half of this format's", {1, 0}, 0},
  };
  for (const auto& c : rounded) expectBits(S::fromQuad(c.quad), c.expected, c.name);
  differential::Random random(8);
  // Widening and narrowing again must give back the same bits, including signed zeros and
  // subnormals.
  for (int i = 0; i < 100000; ++i) {
    const S x = differential::drawValue(random);
    if (isNaN(x)) continue;
    ASSERT_EQ(extendedBits(S::fromQuad(x.toQuad())), extendedBits(x));
  }
}

// The 128-bit helpers for compilers without a 128-bit integer, against the
// native ones.
TEST(SoftExtended, PortableWideArithmeticMatchesTheNative) {
  differential::Random random(3);
  for (int i = 0; i < 200000; ++i) {
    // The random shift varies the operand lengths; unshifted draws would almost always have their
    // high bits set.
    const std::uint64_t a = random.next() >> random.below(64);
    const std::uint64_t b = random.next() >> random.below(64);
    ASSERT_EQ(wide_integer::multiplyPortable(a, b), wide_integer::multiply(a, b));
    if (b == 0) continue;
    // The high word must be below the divisor, or the quotient would not fit in 64 bits.
    const std::uint64_t high = random.next() % b;
    const std::uint64_t low = random.next();
    std::uint64_t portableRest = 0;
    std::uint64_t nativeRest = 0;
    ASSERT_EQ(wide_integer::dividePortable(high, low, b, portableRest),
              wide_integer::divide(high, low, b, nativeRest))
        << high << ":" << low << " / " << b;
    ASSERT_EQ(portableRest, nativeRest);
  }
}

// The rest needs the x87: where long double is another format there is
// nothing to compare with.
class AgainstTheX87 : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running for each operation.
    if (!LongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  }
};

TEST_P(AgainstTheX87, EveryOperationBitForBit) {
  const Operation operation = GetParam();
  // Each operation gets its own repeatable sequence of operands.
  differential::Random random(1000 + static_cast<std::uint64_t>(operation));
  constexpr int Draws = 150000;
  int differences = 0;
  for (int i = 0; i < Draws; ++i) {
    const differential::Case c = differential::drawCase(random, operation);
    const differential::Outcome soft = differential::softOutcome(c);
    const differential::Outcome hard = differential::hardOutcome(c);
    // The count goes up for each difference, but only the first five are described, so a broken
    // operation does not flood the log.
    if (soft != hard && ++differences <= 5) ADD_FAILURE() << differential::describe(c, soft, hard);
  }
  EXPECT_EQ(differences, 0) << Draws << " cases";
}

std::vector<Operation> allOperations() {
  std::vector<Operation> operations;
  // Relies on the enumerators running from 0 to OperationCount - 1 without gaps.
  for (int i = 0; i < differential::OperationCount; ++i)
    operations.push_back(static_cast<Operation>(i));
  return operations;
}

INSTANTIATE_TEST_SUITE_P(Operations, AgainstTheX87, ::testing::ValuesIn(allOperations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           std::string name =
                               differential::OperationNames[static_cast<std::size_t>(info.param)];
                           // A GoogleTest parameter name may not contain blanks, and the names
                           // must still differ once these are gone.
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace qv::testing
