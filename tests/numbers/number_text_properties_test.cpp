// Properties of the number texts over many random values (fixed seeds).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "numbers/MaskedNumberText.h"
#include "numbers/NumberText.h"

namespace qv::testing {
namespace {

Text freeText(Extended value) { return numberText(value, 0); }

// Any finite 64-bit float, each exponent about equally likely.
double randomDouble(std::mt19937_64& random) {
  for (;;) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) return value;
  }
}

// The power of ten of the first significant digit, from the exact decimal
// expansion that glibc's printf gives.
int decimalExponent(Extended value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.25Le", static_cast<long double>(value));
  return std::atoi(std::strchr(buffer, 'e') + 1);
}

// What must hold for every nonzero text: sign position, trailing blank, no
// zeros after a point, a value within half a unit of the 16th digit.
void checkFreeText(Extended value) {
  const Text text = freeText(value);
  ASSERT_GE(text.size(), 3u);
  ASSERT_LE(text.size(), 24u);
  ASSERT_EQ(text[0], value < 0 ? '-' : ' ') << text;
  ASSERT_EQ(text.back(), ' ') << text;
  const std::size_t exponentAt = text.find('E');
  const std::string number = text.substr(1, std::min(exponentAt, text.size() - 1) - 1);
  if (number.find('.') != std::string::npos) {
    ASSERT_NE(number.back(), '0') << text;
    ASSERT_NE(number.back(), '.') << text;
  }
  ASSERT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << text;

  // Half a unit, and a little more: the power of ten, the scaled value and
  // the read-back are each rounded to 64 bits, about 2^-10 of a unit each.
  const Extended readBack = std::strtold(text.c_str() + 1, nullptr);
  const Extended unit = std::pow(10.0L, decimalExponent(value) - 15);
  ASSERT_LE(absoluteValue(readBack - absoluteValue(value)) / unit, 0.5L + 0x1p-8L)
      << text << " for " << static_cast<double>(value);
  // The exponent form exactly outside 0.1 <= |v| < 10^16 (to 16 digits).
  const Extended rounded = absoluteValue(readBack);
  ASSERT_EQ(exponentAt != Text::npos, !(rounded >= 0.1L && rounded < 1e16L)) << text;
}

TEST(FreeFormatProperties, RandomDoublesReadBackWithinHalfAUnit) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 300000; ++i) {
    const double value = randomDouble(random);
    if (value == 0) continue;
    checkFreeText(value);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Extended values that no 64-bit float holds, as the arithmetic leaves them:
// quotients and products in the range the calculator works in.
TEST(FreeFormatProperties, RandomExtendedValuesReadBackWithinHalfAUnit) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-200, 200);
  for (int i = 0; i < 100000; ++i) {
    const Extended value =
        static_cast<Extended>(significand(random)) / 3 * exactScaledWhole(1, exponent(random));
    checkFreeText(i % 2 == 0 ? value : -value);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Whole numbers below 2^53 show all their digits and nothing else.
TEST(FreeFormatProperties, WholeNumbersShowAllTheirDigits) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> bits(1, 53);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t whole = random() >> (64 - bits(random));
    const bool negative = (i & 1) != 0;
    const Extended value = negative ? -static_cast<Extended>(whole) : static_cast<Extended>(whole);
    const std::string expected = (negative && whole != 0 ? "-" : " ") + std::to_string(whole) + " ";
    ASSERT_EQ(freeText(value), expected);
  }
}

// With the schedule's mask a value gives 12 characters that read back within
// half a cent, or the "%" form with the free text.
TEST(MaskProperties, TwelveCharactersOrTheOverflowForm) {
  std::mt19937_64 random(1234);
  std::uniform_real_distribution<double> decade(-40.0, 10.0);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(10.0, decade(random));
    const double value = (i & 1) != 0 ? -magnitude : magnitude;
    MaskState state;
    startMask(state, "########.##-");
    const Text text = maskedNumberText(state, value, 0);
    const Text free = numberText(value, 0);
    if (text[0] == '%') {
      ASSERT_EQ(text, "%" + free.substr(free[0] == ' ' ? 1 : 0)) << value;
      ASSERT_GE(magnitude, 99999999.99) << text;
      continue;
    }
    ASSERT_EQ(text.size(), 12u) << text;
    ASSERT_LT(magnitude, 1e8) << text;
    ASSERT_EQ(text[8], '.') << text;
    ASSERT_EQ(text[11], value < 0 && magnitude >= 1e-36 ? '-' : ' ') << text << " " << value;
    const double shown = std::strtod(text.c_str(), nullptr);
    ASSERT_LE(std::fabs(shown - magnitude), 0.005 + magnitude * 1e-15) << text << " " << value;
  }
}

}  // namespace
}  // namespace qv::testing
