// The print mask, field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numbers/MaskedNumberText.h"
#include "tests/numbers/StopCapture.h"

namespace qv::testing {
namespace {

constexpr const char* ScheduleMask = "########.##-";

Text masked(const Text& mask, Extended value) {
  MaskState state;
  startMask(state, mask);
  return maskedNumberText(state, value, 0);
}

struct MaskCase {
  const char* name;
  Extended value;
  const char* text;
};

const MaskCase ScheduleMaskCases[] = {
    {"1234.5", 1234.5L, "    1234.50 "},
    {"-1234.5", -1234.5L, "    1234.50-"},
    {"0", 0.0L, "       0.00 "},
    {"-0", -0.0L, "       0.00 "},
    {"0.5", 0.5L, "       0.50 "},
    {"0.05 stored", 0.05, "       0.05 "},
    {"0.005 stored", 0.005, "       0.01 "},
    {"2.675 stored, just below 2.675", 2.675, "       2.68 "},
    {"0.995 stored, carry into the integer", 0.995, "       1.00 "},
    {"-0.001 stored", -0.001, "       0.00-"},
    {"8.03 stored", 8.03, "       8.03 "},
    {"12345678.9 stored", 12345678.9, "12345678.90 "},
    {"99999999.995 rounds to 9 integer digits", 99999999.995L, "%99999999.995 "},
    {"123456789", 123456789.0L, "%123456789 "},
    {"-123456789", -123456789.0L, "%-123456789 "},
    {"10^16", 1e16L, "%1E+016 "},
    // Edge cases: signs that survive rounding to zero, and those that don't.
    {"-0.004 keeps its sign", -0.004, "       0.00-"},
    {"-10^-37 is zero", -1e-37, "       0.00 "},
    {"10^-36 still rounds", 1e-36, "       0.00 "},
    {"9.995 carries through nines", 9.995L, "      10.00 "},
    {"1.5 x 10^20 overflows", 1.5e20L, "%1.5E+020 "},
    {"exponent form inside the field", 5e-3L, "       0.01 "},
    {"99999999.99 stored", 99999999.99, "99999999.99 "},
};

TEST(ScheduleMask, Examples) {
  for (const MaskCase& c : ScheduleMaskCases)
    EXPECT_EQ(masked(ScheduleMask, c.value), c.text) << c.name;
}

// The one-field mask serves every number of the statement from its start.
TEST(ScheduleMask, ThreeNumbersInOneStatement) {
  MaskState state;
  startMask(state, ScheduleMask);
  Text line;
  for (Extended value : {1500.0L, 12.5L, -3.0L}) line += maskedNumberText(state, value, 0);
  EXPECT_EQ(line, "    1500.00       12.50        3.00-");
  EXPECT_EQ(state.position, 0u);
}

struct OtherMaskCase {
  const char* mask;
  std::vector<Extended> values;
  const char* text;  // all the values' texts together
};

// Masks of the general grammar: literals around fields, several fields, a
// field without a point or without a trailing sign.
const OtherMaskCase OtherMaskCases[] = {
    {"##.#", {3.14159L}, " 3.1"},
    {"###", {41.5L, 42.5L}, " 42 43"},  // decimal rounding: halves go up
    {"###", {-12.0L}, "-12"},           // the minus takes an integer position
    {"##", {-12.0L}, "%-12 "},
    {"#.##", {-0.5L}, "-.50"},  // no position left for the "0"
    {".##", {0.5L}, ".50"},
    {".##", {0.0L}, ".00"},
    {"#", {0.5L}, "1"},
    {"##.", {7.0L}, " 7."},
    {"$###.## Dollars", {12.3L}, "$ 12.30 Dollars"},
    {"Amount: #### and ##.#-!", {12.0L, -1.25L}, "Amount:   12 and  1.3-!"},
    {"<#>", {1.0L, 2.0L}, "<1><2>"},  // leading literals again after the wrap
    {"a.b##", {5.0L}, "a.b 5"},       // a point not followed by "#" is a literal
    {"#-#", {-1.0L, 2.0L}, "1-2"},
};

TEST(OtherMasks, FieldsLiteralsAndTheWrap) {
  for (const OtherMaskCase& c : OtherMaskCases) {
    MaskState state;
    startMask(state, c.mask);
    Text line;
    for (Extended value : c.values) line += maskedNumberText(state, value, 0);
    EXPECT_EQ(line, c.text) << c.mask;
  }
}

TEST(OtherMasks, StartMaskReplacesTheMaskInForce) {
  MaskState state;
  startMask(state, "#:##");
  EXPECT_EQ(maskedNumberText(state, 1, 0), "1:");
  startMask(state, ScheduleMask);
  EXPECT_EQ(state.position, 0u);
  EXPECT_EQ(maskedNumberText(state, 1, 0), "       1.00 ");
}

TEST(MaskErrors, ValueThatIsNotFiniteStopsWithOverflow) {
  const auto stop = testing::runUntilStop([] {
    MaskState state;
    startMask(state, ScheduleMask);
    maskedNumberText(state, HUGE_VALL, 2222);
  });
  EXPECT_TRUE(stop.ended);
  EXPECT_EQ(stop.message, "Error 6  at pgm-ctr: 2222 ");
}

TEST(MaskErrors, MaskWithoutAFieldStopsWithIllegalFunctionCall) {
  const auto stop = testing::runUntilStop([] {
    MaskState state;
    startMask(state, "no field here.");
    maskedNumberText(state, 1, 3333);
  });
  EXPECT_TRUE(stop.ended);
  EXPECT_EQ(stop.message, "Error 5  at pgm-ctr: 3333 ");
}

}  // namespace
}  // namespace qv::testing
