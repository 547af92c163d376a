// The free number format, digit by digit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numbers/ArithmeticServices.h"
#include "numbers/NumberText.h"
#include "numbers/PowersOfTen.h"
#include "tests/numbers/StopCapture.h"

namespace qv::testing {
namespace {

Text freeText(Extended value) { return numberText(value, 0); }

struct FreeCase {
  const char* name;
  Extended value;
  const char* text;
};

// Values marked "stored" went through a 64-bit float field first.
const FreeCase FreeFormatCases[] = {
    {"16-bit integer 36", static_cast<std::int16_t>(36), " 36 "},
    {"100000", 100000, " 100000 "},
    {"-5", -5, "-5 "},
    {"9.5", 9.5L, " 9.5 "},
    {"-2.5", -2.5L, "-2.5 "},
    {"123.45 stored", 123.45, " 123.45 "},
    {"1234.56 stored", 1234.56, " 1234.56 "},
    {"0.5", 0.5L, " .5 "},
    {"-0.5", -0.5L, "-.5 "},
    {"1/3 stored", static_cast<double>(1.0L / 3), " .3333333333333333 "},
    {"0.05 stored", 0.05, " 5E-002 "},
    {"0.00001 stored", 0.00001, " 1E-005 "},
    {"10^15", 1e15L, " 1000000000000000 "},
    {"10^16", 1e16L, " 1E+016 "},
    {"1.5 x 10^20", 1.5e20L, " 1.5E+020 "},
    {"0", 0.0L, " 0 "},
    {"-0", -0.0L, " 0 "},
    {"8.03 stored", 8.03, " 8.029999999999999 "},
    {"99999999.99 stored", 99999999.99, " 99999999.98999999 "},
    {"halfway to even", 1234567890123456.5L, " 1234567890123456 "},
    // Edge cases: where the point form starts and ends, trailing zeros.
    {"0.1 stored", 0.1, " .1 "},
    {"0.09 stored", 0.09, " 9E-002 "},
    {"just below 10^16", 9999999999999998.0L, " 9999999999999998 "},
    {"2.50", 2.50L, " 2.5 "},
    {"3.0", 3.0L, " 3 "},
    {"5 x 10^-20 stored", 5e-20, " 5E-020 "},
    {"-1234567.25", -1234567.25L, "-1234567.25 "},
    {"whole above 2^52", 4503599627370497.0L, " 4503599627370497 "},
    {"halfway odd rounds up", 1234567890123457.5L, " 1234567890123458 "},
    {"seventeen digits at a decade", 0.99999999999999999L, " 1 "},
    {"largest 64-bit float", DBL_MAX, " 1.797693134862316E+308 "},
    {"smallest 64-bit denormal", 4.9406564584124654e-324, " 4.940656458412465E-324 "},
    {"wide extended value", 1.25e1000L, " 1.25E+1000 "},
};

TEST(FreeFormat, ExamplesAndEdgeCases) {
  for (const FreeCase& c : FreeFormatCases) EXPECT_EQ(freeText(c.value), c.text) << c.name;
}

// The text of a value printed from the computation differs from the text of
// the same value after a store into a 64-bit float field.
TEST(FreeFormat, ExtendedAndStoredQuotientsPrintDifferently) {
  const Number quotient = Number(7) / 100;
  ArithmeticFaults faults;
  EXPECT_EQ(freeText(quotient.value()), " 7E-002 ");
  EXPECT_EQ(freeText(storeDouble(faults, quotient)), " 7.000000000000001E-002 ");
  EXPECT_EQ(faults.pendingError, 0);
}

TEST(FreeFormat, ValueThatIsNotFiniteStopsWithOverflow) {
  for (Extended value : {Extended::infinity(), Extended::infinity(true), Extended::quietNaN()}) {
    const auto stop = testing::runUntilStop([&] { numberText(value, 4321); });
    EXPECT_EQ(stop.raised, (RuntimeError{ErrorNumber::Overflow, 4321}));
    EXPECT_TRUE(stop.ended);
    EXPECT_EQ(stop.row, 3);
    EXPECT_EQ(stop.message, "Error 6  at pgm-ctr: 4321 ");
  }
}

// The decade estimate in integers is the formula it replaced, e2 log10 2
// rounded in the long double format, for every binary exponent there is.
TEST(FreeFormat, DecadeEstimateOfEveryBinaryExponent) {
  for (int e2 = -16445; e2 <= 16383; ++e2) {
    ASSERT_EQ(number_text_detail::nearestDecimalExponent(e2),
              std::lround(e2 * 0.301029995663981195213738894724493027L))
        << e2;
  }
}

// Every table entry is the correctly rounded power: glibc's strtold rounds
// correctly, so both must agree bit for bit where long double is the format.
TEST(PowersOfTen, TableIsCorrectlyRounded) {
  if (!LongDoubleIsExtended) GTEST_SKIP() << "strtold rounds to another format here";
  for (int n = MinTablePower; n <= MaxTablePower; ++n) {
    const std::string decimal = "1e" + std::to_string(n);
    EXPECT_EQ(tablePowerOfTen(n), std::strtold(decimal.c_str(), nullptr)) << n;
  }
}

}  // namespace
}  // namespace qv::testing
