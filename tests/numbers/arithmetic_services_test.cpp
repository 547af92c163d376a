// The fault-checked operators, the stores and the arithmetic services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "numbers/ArithmeticServices.h"
#include "tests/numbers/StopCapture.h"

namespace qv::testing {
namespace {

// Wrapped in a Number it carries no fault of its own: adding 1 to it stays at fault 0, and only an
// invalid operation or a store turns it into an error.
constexpr Extended Infinity = Extended::infinity();

enum class Op { Add, Subtract, Multiply, Divide };

// Picks the operator at run time, so that a table row can name it as data.
Number apply(Number a, Op op, Number b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: return a / b;
  }
  // Reached only with a value outside the four enumerators, since each case returns.
  return {};
}

// One row per operation. A fault of 0 means none; the others are error numbers: 5 for an invalid
// operation, 6 for overflow, 11 for division by zero.
struct OperatorCase {
  const char* name;
  Extended a;
  Op op;
  Extended b;
  int fault;
};

// Every division by zero gives 11, even 0 / 0, and so does infinity by infinity, while the other
// invalid operations give 5. Overflow is judged against the extended range: 1e300 * 1e300 = 1e600
// still fits there and would fail only when stored in a 64-bit field, whereas 1e4000 * 1e4000 does
// not fit.
const OperatorCase OperatorCases[] = {
    {"plain sum", 1, Op::Add, 2, 0},
    {"nonzero by zero", 1, Op::Divide, 0, 11},
    {"negative by zero", -1, Op::Divide, 0, 11},
    {"by minus zero", 5, Op::Divide, -0.0L, 11},
    {"zero by zero", 0, Op::Divide, 0, 11},
    {"infinity by infinity", Infinity, Op::Divide, Infinity, 11},
    {"product beyond the extended range", 1e4000L, Op::Multiply, 1e4000L, 6},
    {"sum beyond the extended range", Extended::largest(), Op::Add, Extended::largest(), 6},
    {"difference beyond the extended range", -Extended::largest(), Op::Subtract,
     Extended::largest(), 6},
    {"quotient beyond the extended range", 1e4000L, Op::Divide, 1e-4000L, 6},
    {"beyond the 64-bit range is no fault yet", 1e300L, Op::Multiply, 1e300L, 0},
    {"underflow is no fault", 1e-4000L, Op::Multiply, 1e-4000L, 0},
    {"denormal operand is no fault", 1e-4940L, Op::Multiply, 3, 0},
    {"infinity minus infinity", Infinity, Op::Subtract, Infinity, 5},
    {"zero times infinity", 0, Op::Multiply, Infinity, 5},
    {"infinite operand passes on", Infinity, Op::Add, 1, 0},
};

TEST(Operators, FaultsFromOperandsAndResults) {
  for (const OperatorCase& c : OperatorCases)
    EXPECT_EQ(apply(c.a, c.op, c.b).fault(), c.fault) << c.name;
}

TEST(Operators, ComputeInExtendedPrecision) {
  // 1 + 2^-60 is lost in a 64-bit float but kept in the 64-bit significand.
  const Number sum = Number(1.0) + std::ldexp(1.0, -60);
  // Subtracting 1 is exact here, so what remains must be 2^-60 to the last bit; rounding the sum
  // to 64 bits on the way would leave 0.
  EXPECT_EQ(sum.value() - 1, exactScaledWhole(1, -60));
  EXPECT_EQ((-Number(2.5)).value(), -2.5L);
  EXPECT_EQ((Number(7) / 100).value(), 7.0L / 100);
}

TEST(Operators, FirstFaultWinsLeftOperandFirst) {
  const Number divisionByZero = Number(1) / 0;
  const Number overflow = Number(1e4000L) * 1e4000L;
  // Both operands carry a fault, so swapping them shows that the left one decides: 11 here, 6 in
  // the next check.
  EXPECT_EQ((divisionByZero * overflow).fault(), 11);
  EXPECT_EQ((overflow + divisionByZero).fault(), 6);
  // A fault outlives further arithmetic, here a subtraction and then a negation.
  EXPECT_EQ((-(overflow - 1)).fault(), 6);
  EXPECT_EQ(((Number(0) / 0) + (Infinity - Number(Infinity))).fault(), 11);
  // The fault state keeps the first recorded error as well.
  ArithmeticFaults faults;
  storeDouble(faults, overflow);
  storeDouble(faults, divisionByZero);
  EXPECT_EQ(faults.pendingError, 6);
}

struct StoreCase {
  const char* name;
  Number value;
  int error;
};

// DBL_MAX is 2^1024 - 2^971 and its neighbours lie 2^971 apart. Adding 2^969, a quarter of that
// step, rounds back down to DBL_MAX. Adding 2^970 is exactly half a step, and the tie goes to the
// even side, 2^1024, which overflows. The extended significand holds both sums exactly, so the
// store alone does the rounding.
TEST(Stores, DoubleFieldOverflowAndCarriedFaults) {
  const StoreCase cases[] = {
      {"within range", Number(1) / 3, 0},
      {"largest 64-bit float", DBL_MAX, 0},
      {"rounds down to the largest", Number(DBL_MAX) + exactScaledWhole(1, 969), 0},
      {"rounds up beyond the range", Number(DBL_MAX) + exactScaledWhole(1, 970), 6},
      {"beyond the range", -1e309L, 6},
      {"too small becomes a denormal", 1e-320L, 0},
      {"too small becomes zero", 1e-400L, 0},
      {"carried division by zero", Number(1) / 0, 11},
      {"carried invalid operation", Number(Infinity) - Infinity, 5},
      {"infinite value", Infinity, 6},
      {"not a number", static_cast<Extended>(NAN), 5},
  };
  for (const StoreCase& c : cases) {
    // Each case needs a fresh state, because a pending error is kept and would hide the errors of
    // later cases.
    ArithmeticFaults faults;
    storeDouble(faults, c.value);
    EXPECT_EQ(faults.pendingError, c.error) << c.name;
  }
  ArithmeticFaults faults;
  EXPECT_EQ(storeDouble(faults, 1e-320L), 1e-320);
  EXPECT_EQ(storeDouble(faults, Number(1) / 3), 1.0 / 3);
}

TEST(Stores, SingleFieldRoundsToItsRange) {
  ArithmeticFaults faults;
  EXPECT_EQ(storeSingle(faults, Number(999) + 1), 1000.0f);
  EXPECT_EQ(storeSingle(faults, 0.1L), 0.1f);
  // Inexact rounding, as with 0.1, records no error; only 1e39, above the single range of about
  // 3.4e38, does.
  EXPECT_EQ(faults.pendingError, 0);
  storeSingle(faults, 1e39L);
  EXPECT_EQ(faults.pendingError, 6);
}

struct Int16Case {
  Number value;
  std::int16_t result;
  int error;
};

// The range applies after rounding. -32768.5 is a tie that goes to the even -32768 and fits, while
// 32767.5 goes to 32768 and overflows. A failed conversion returns 0, so only the pending error
// tells it from a true 0. Not a number gives 6 here, although storeDouble gives 5 for it.
TEST(ToInt16, RoundsHalvesToEvenWithinRange) {
  const Int16Case cases[] = {
      {2.5, 2, 0},
      {3.5, 4, 0},
      {-0.5, 0, 0},
      {-1.5, -2, 0},
      {2.4999, 2, 0},
      {32767.4, 32767, 0},
      {-32768.5, -32768, 0},
      {12.0, 12, 0},
      {32767.5, 0, 6},
      {-32768.6, 0, 6},
      {40000, 0, 6},
      {1e30L, 0, 6},
      {static_cast<Extended>(NAN), 0, 6},
      {Number(1) / 0, 0, 11},
  };
  for (const Int16Case& c : cases) {
    ArithmeticFaults faults;
    EXPECT_EQ(toInt16(faults, c.value), c.result) << static_cast<double>(c.value.value());
    EXPECT_EQ(faults.pendingError, c.error) << static_cast<double>(c.value.value());
  }
}

// The third argument is the position reported when raisePower stops at once; the cases using this
// helper never take that path, so 0 will do.
Number power(Number base, Number exponent) { return raisePower(base, exponent, 0); }

struct PowerCase {
  const char* name;
  Extended base;
  Extended exponent;
  Extended result;
  int fault;
};

// Results are compared exactly, so the rows are chosen to be representable: 3^40 is below 2^64,
// and 10^27 is 5^27 * 2^27 with 5^27 below 2^63. Zero to a negative power counts as overflow, 6,
// not as division by zero. With base -1 the parity of the exponent must still set the sign: 65537
// gives -1, 65536 gives 1.
TEST(RaisePower, ExactResultsAndFaults) {
  const PowerCase cases[] = {
      {"anything to 0", 7.5L, 0, 1, 0},
      {"0 to 0", 0, 0, 1, 0},
      {"negative to 0", -3, 0, 1, 0},
      {"0 to 5", 0, 5, 0, 0},
      {"0 to 0.5", 0, 0.5L, 0, 0},
      {"0 to -1", 0, -1, 0, 6},
      {"-2 to 3", -2, 3, -8, 0},
      {"-2 to 4", -2, 4, 16, 0},
      {"2 to -2", 2, -2, 0.25L, 0},
      {"3 to 40, exact in 64 bits", 3, 40, 12157665459056928801.0L, 0},
      {"10 to 27, exact", 10, 27, 1e27L, 0},
      {"2 to 16000", 2, 16000, exactScaledWhole(1, 16000), 0},
      {"2 to -16000", 2, -16000, exactScaledWhole(1, -16000), 0},
      {"2 to 20000 overflows", 2, 20000, 0, 6},
      {"10 to 5000 overflows", 10, 5000, 0, 6},
      {"-1 to 65537 by logarithm", -1, 65537, -1, 0},
      {"-1 to 65536 by logarithm", -1, 65536, 1, 0},
      {"4 to 0.5 by logarithm", 4, 0.5L, 2, 0},
      {"-2 to 65537 overflows", -2, 65537, 0, 6},
  };
  for (const PowerCase& c : cases) {
    const Number r = power(c.base, c.exponent);
    EXPECT_EQ(r.fault(), c.fault) << c.name;
    // A faulting row has no meaningful result, so the 0 in its result column is not compared.
    if (c.fault == 0) {
      EXPECT_EQ(r.value(), c.result) << c.name;
    }
  }
}

// b^12 takes exactly the products of the binary method: r = b, then
// r = r*r*b (bit 1), r = r*r (bit 0), r = r*r (bit 0).
TEST(RaisePower, TwelveMonthsFollowTheBinaryMethod) {
  // 12 is 1100 in binary, so r runs through b, b^2, b^3, b^6 and b^12. The equality is bit for
  // bit, and another order of products could round differently.
  const Extended b = 1.005L;
  Extended r = b;
  r = r * r;
  r = r * b;
  r = r * r;
  r = r * r;
  EXPECT_EQ(power(1.005L, 12).value(), r);
  // A negative exponent takes the reciprocal once, at the end; raising 1 / b instead would round
  // differently.
  EXPECT_EQ(power(1.005L, -12).value(), 1 / r);
}

// Unlike overflow, this case is not carried in the result: raisePower itself raises the error,
// with the position it was given.
TEST(RaisePower, NegativeBaseWithFractionalExponentStopsAtOnce) {
  const auto stop = testing::runUntilStop([] { raisePower(-2, 0.5L, 1595); });
  EXPECT_EQ(stop.raised, (RuntimeError{ErrorNumber::IllegalFunctionCall, 1595}));
  EXPECT_TRUE(stop.ended);
  // The cursor starts on row 2, and the message goes to the row below.
  EXPECT_EQ(stop.row, 3);
  EXPECT_EQ(stop.message, "Error 5  at pgm-ctr: 1595 ");
}

TEST(RaisePower, CarriedFaultPassesThrough) {
  EXPECT_EQ(power(Number(1) / 0, 2).fault(), 11);
  // The exponent's fault passes through just as the base's does; 0 * infinity brings 5.
  EXPECT_EQ(power(2, Number(0) * Infinity).fault(), 5);
}

// The relative distance of two values in units of 2^-63, the spacing of the
// 64-bit significand just above a power of two.
Extended relativeUnits(Extended value, Extended reference) {
  // The reference must not be zero, as it is the divisor.
  return absoluteValue(value - reference) / absoluteValue(reference) / exactScaledWhole(1, -63);
}

// Against plain repeated multiplication: the two orders of rounding may
// differ in the last bits. Each of the x roundings of either method is off
// by at most half a unit, so they stay within x units of each other.
TEST(RaisePower, AgreesWithRepeatedMultiplication) {
  Extended worst = 0;
  for (Extended b : {1.0001L, 1.005L, 1.0125L, 0.75L, 1.5L, 2.1L, -1.3L}) {
    Extended repeated = 1;
    for (int x = 1; x <= 200; ++x) {
      // Holds b^x by the time of the comparison, built up from pass to pass, so each exponent
      // costs one more multiplication.
      repeated *= b;
      const Number r = power(b, x);
      const Number inverse = power(b, -x);
      ASSERT_EQ(r.fault(), 0);
      ASSERT_EQ(inverse.fault(), 0);
      EXPECT_LE(relativeUnits(r.value(), repeated), x) << static_cast<double>(b) << "^" << x;
      // The reciprocal adds one rounding to the x already counted, hence x + 1.
      EXPECT_LE(relativeUnits(inverse.value(), 1 / repeated), x + 1)
          << static_cast<double>(b) << "^-" << x;
      // Divided by x, so that short and long products are measured against the same bound.
      worst = std::max(worst, relativeUnits(r.value(), repeated) / x);
    }
  }
  // In practice far closer than the bound: a few units at most.
  EXPECT_LT(worst, 0.5L);
}

// Rounds toward minus infinity rather than toward zero: -2.5 gives -3 and -0.25 gives -1.
TEST(IntegerPart, FloorInExtendedPrecision) {
  const struct {
    Extended value;
    Extended result;
  } cases[] = {{-2.5L, -3},
               {2.999L, 2},
               {7, 7},
               {-7, -7},
               {-0.25L, -1},
               {0.25L, 0},
               // Beyond 2^53 the fraction is still there in extended precision.
               {9007199254740993.5L, 9007199254740993.0L},
               {1e30L, 1e30L}};
  for (const auto& c : cases)
    EXPECT_EQ(integerPart(c.value).value(), c.result) << static_cast<double>(c.value);
  EXPECT_EQ(integerPart(Number(1) / 0).fault(), 11);
}

TEST(CompareNumbers, ExactWithoutTolerance) {
  ArithmeticFaults faults;
  const double tenth = 0.1;  // a 64-bit float field
  EXPECT_NE(compareNumbers(faults, tenth, Number(1) / 10), NumberOrder::Equal);
  // The 64-bit 0.1 lies slightly above one tenth, and 1 / 10 in extended precision lies much
  // closer to it, so the field compares as greater.
  EXPECT_EQ(compareNumbers(faults, tenth, Number(1) / 10), NumberOrder::Greater);
  EXPECT_EQ(compareNumbers(faults, 0.5, Number(1) / 2), NumberOrder::Equal);
  EXPECT_EQ(compareNumbers(faults, -1, 0), NumberOrder::Less);
  EXPECT_EQ(compareNumbers(faults, 0.0, -0.0), NumberOrder::Equal);
  EXPECT_EQ(faults.pendingError, 0);
  // A faulty operand yields Equal and records its error, so the order means nothing until the
  // pending error has been checked.
  EXPECT_EQ(compareNumbers(faults, 1, Number(1) / 0), NumberOrder::Equal);
  EXPECT_EQ(faults.pendingError, 11);
}

// With four targets, selectors 1 to 4 return themselves; anything else, negative values included,
// returns 0 for falling through.
TEST(BranchOnNumber, TargetsAndFallThrough) {
  const struct {
    std::int16_t selector;
    int target;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}, {5, 0}, {-1, 0}, {32767, 0}, {-32768, 0}};
  for (const auto& c : cases) EXPECT_EQ(branchOnNumber(c.selector, 4), c.target) << c.selector;
}

TEST(CheckArithmetic, StopsWithThePendingErrorOnTheNextRow) {
  ArithmeticFaults faults;
  const auto stop = testing::runUntilStop([&] {
    faults.record(ErrorNumber::DivisionByZero);
    // Comes second and must not replace the division by zero already pending.
    faults.record(ErrorNumber::Overflow);
    checkArithmetic(faults, 1628);
  });
  EXPECT_EQ(stop.raised, (RuntimeError{ErrorNumber::DivisionByZero, 1628}));
  EXPECT_TRUE(stop.ended);
  EXPECT_EQ(stop.row, 3);
  EXPECT_EQ(stop.message, "Error 11  at pgm-ctr: 1628 ");
  EXPECT_TRUE(stop.greyOnBlack);
  // The pending error is cleared even though the check ends by raising, so the same state can be
  // used again.
  EXPECT_EQ(faults.pendingError, 0);
}

TEST(CheckArithmetic, MonthsOutOfRangeStopAt1535) {
  ArithmeticFaults faults;
  const auto stop = testing::runUntilStop([&] {
    // Only records the overflow and returns; the stop comes from the check after it, which
    // supplies the position.
    toInt16(faults, 40000);
    checkArithmetic(faults, 1535);
  });
  EXPECT_TRUE(stop.ended);
  EXPECT_EQ(stop.message, "Error 6  at pgm-ctr: 1535 ");
}

TEST(CheckArithmetic, NothingPendingNothingHappens) {
  ArithmeticFaults faults;
  const auto stop = testing::runUntilStop([&] { checkArithmetic(faults, 1628); });
  EXPECT_FALSE(stop.raised);
  EXPECT_FALSE(stop.ended);
  EXPECT_EQ(stop.message, "");
  // The cursor is still on its starting row, so nothing was printed.
  EXPECT_EQ(stop.row, 2);
}

}  // namespace
}  // namespace qv::testing
