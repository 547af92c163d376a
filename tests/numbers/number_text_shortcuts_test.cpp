// The shortcuts of the number texts (whole numbers in the free format, whole
// units of a mask field) held to the general rules, value by value: the same
// text, the same mask position after it, the same run-time error. Also the
// integer helpers the texts and the arithmetic use instead of C conversions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numbers/ArithmeticServices.h"
#include "numbers/MaskedNumberText.h"
#include "numbers/NumberText.h"
#include "numbers/WholeDigits.h"

namespace qv::testing {
namespace {

// The sanitizers' build draws a fifth of the random values: the same edge
// cases, in a time that suits CI.
#if defined(__SANITIZE_ADDRESS__)
constexpr int RandomDraws = 1;
#else
constexpr int RandomDraws = 5;
#endif

using number_text_detail::generalMaskedNumberText;
using number_text_detail::writeGeneralNumberText;

struct Outcome {
  Text text;
  std::optional<RuntimeError> error;
  std::size_t position = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename Body>
Outcome outcomeOf(Body body) {
  Outcome outcome;
  try {
    outcome.text = body();
  } catch (const RuntimeErrorRaised& raised) {
    outcome.error = raised.error;
  }
  return outcome;
}

std::string describe(Extended value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", static_cast<long double>(value));
  return buffer;
}

// The free format with and without its shortcut.
void expectSameFreeText(Extended value) {
  const Outcome fast = outcomeOf([&] {
    char out[NumberTextCapacity];
    return Text(out, writeNumberText(value, 77, out));
  });
  const Outcome general = outcomeOf([&] {
    char out[NumberTextCapacity];
    return Text(out, writeGeneralNumberText(value, 77, out));
  });
  ASSERT_EQ(fast, general) << describe(value) << " gives [" << fast.text << "], the rule ["
                           << general.text << "]";
}

// The mask with and without its shortcut, from the same mask and position.
void expectSameMaskedText(const std::string& mask, std::size_t position, Extended value) {
  MaskState fastState;
  startMask(fastState, mask);
  fastState.position = position;
  MaskState generalState = fastState;
  Outcome fast = outcomeOf([&] { return maskedNumberText(fastState, value, 88); });
  fast.position = fastState.position;
  Outcome general = outcomeOf([&] { return generalMaskedNumberText(generalState, value, 88); });
  general.position = generalState.position;
  ASSERT_EQ(fast, general) << describe(value) << " with \"" << mask << "\" gives [" << fast.text
                           << "], the rule [" << general.text << "]";
  // A value that a 64-bit float holds, through the overload for such fields.
  const auto asDouble = static_cast<double>(value);
  if (static_cast<Extended>(asDouble) != value) return;
  MaskState doubleState;
  startMask(doubleState, mask);
  doubleState.position = position;
  Outcome viaDouble = outcomeOf([&] {
    Text text = "kept:";
    appendMaskedNumberText(doubleState, asDouble, 88, text);
    return text;
  });
  viaDouble.position = doubleState.position;
  if (!viaDouble.error) {
    ASSERT_EQ(viaDouble.text.substr(0, 5), "kept:");
    viaDouble.text.erase(0, 5);
  }
  ASSERT_EQ(viaDouble, general) << describe(value) << " as a 64-bit float";
  // The same written into a fixed buffer, over an older text.
  MaskState bufferState;
  startMask(bufferState, mask);
  bufferState.position = position;
  Outcome inBuffer = outcomeOf([&] {
    FigureText text("an older, longer text than any field's");
    writeMaskedNumberText(bufferState, asDouble, 88, text);
    return Text(text.view());
  });
  inBuffer.position = bufferState.position;
  ASSERT_EQ(inBuffer, general) << describe(value) << " into a fixed buffer";
  // Two values in one call: the second takes the mask's next field, as a
  // second call of the rule does.
  if (general.error) return;
  MaskState pairState;
  startMask(pairState, mask);
  pairState.position = position;
  const double pair[] = {asDouble, -asDouble};
  std::array<FigureText, 2> texts;
  Outcome second = outcomeOf([&] {
    writeMaskedNumberTexts(pairState, pair, 88, texts);
    return Text(texts[1].view());
  });
  second.position = pairState.position;
  Outcome generalSecond =
      outcomeOf([&] { return generalMaskedNumberText(generalState, -asDouble, 88); });
  generalSecond.position = generalState.position;
  ASSERT_EQ(Text(texts[0].view()), general.text) << describe(value) << " first of two";
  ASSERT_EQ(second, generalSecond) << describe(value) << " second of two with \"" << mask << "\"";
}

// What the schedule hands over: cents divided by 100, stored in a 64-bit
// float field, as an extended quotient, and as a 64-bit quotient.
std::vector<Extended> centsForms(std::int64_t cents) {
  const Extended quotient = static_cast<Extended>(cents) / 100;
  return {static_cast<double>(quotient), quotient, static_cast<double>(cents) / 100.0};
}

const std::vector<std::string> ShortcutMasks = {
    "########.##-", "###.#-", "#.####-", "############-", "######.######-", "x##.##-y",
};
// Masks the shortcut leaves alone, all or in part: no trailing sign, more
// than 12 positions, no integer position, several fields.
const std::vector<std::string> GeneralMasks = {
    "########.##", "##########.###-", ".##-", "##.##-:###.#-", "Total ####.##- due",
};

TEST(MaskShortcut, MillionsOfRandomCentsGiveTheRulesText) {
  std::mt19937_64 random(11);
  // Magnitudes from a few cents to past the field's 8 integer positions.
  std::uniform_int_distribution<int> digits(1, 12);
  for (int i = 0; i < 200000 * RandomDraws; ++i) {
    const int width = digits(random);
    std::int64_t limit = 1;
    for (int d = 0; d < width; ++d) limit *= 10;
    auto cents = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit));
    if (i % 3 == 0) cents = -cents;
    for (Extended value : centsForms(cents)) {
      expectSameMaskedText("########.##-", 0, value);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(MaskShortcut, HalvesNearHalvesAndTheOverflowForm) {
  std::vector<Extended> values = {0.0L,    -0.0L,   0.005L,       2.675L,        0.995L,
                                  -0.001L, -0.004L, 99999999.99L, 99999999.994L, 99999999.995L,
                                  1e8L,    -1e8L,   123456789.0L, 1e16L,         1e-9L,
                                  -1e-9L,  1e-37L,  -1e-37L};
  std::mt19937_64 random(12);
  for (int i = 0; i < 40000 * RandomDraws; ++i) {
    const auto cents = static_cast<std::int64_t>(random() % 20000000000ULL) - 10000000000LL;
    // Half a cent and the 64-bit floats on either side of it.
    const double half = (static_cast<double>(cents) + 0.5) / 100.0;
    values.push_back(half);
    values.push_back(std::nextafter(half, 1e300));
    values.push_back(std::nextafter(half, -1e300));
    // A cent and its neighbours a few units of the last place away.
    double cent = static_cast<double>(cents) / 100.0;
    for (int step = 0; step < 3; ++step) cent = std::nextafter(cent, 1e300);
    values.push_back(cent);
    values.push_back(static_cast<Extended>(cents) / 100 + 0x1p-20L);
  }
  for (Extended value : values) {
    for (const std::string& mask : ShortcutMasks) expectSameMaskedText(mask, 0, value);
    if (HasFatalFailure()) return;
  }
}

TEST(MaskShortcut, AnyValueAndAnyMaskGiveTheRulesText) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> decade(-40, 20);
  std::vector<Extended> values;
  for (int i = 0; i < 20000 * RandomDraws; ++i) {
    const double magnitude = std::pow(10.0, decade(random));
    values.push_back(i % 2 == 0 ? magnitude : -magnitude);
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  for (Extended value : values) {
    for (const std::string& mask : ShortcutMasks) expectSameMaskedText(mask, 0, value);
    for (const std::string& mask : GeneralMasks) {
      expectSameMaskedText(mask, 0, value);
      // The second field of the masks that have one.
      const std::size_t colon = mask.find(':');
      if (colon != std::string::npos) expectSameMaskedText(mask, colon + 1, value);
    }
    if (HasFatalFailure()) return;
  }
}

TEST(MaskShortcut, ValuesThatAreNotNumbersStopAsTheRuleDoes) {
  for (Extended value :
       {std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
        std::numeric_limits<Extended>::quiet_NaN()}) {
    for (const std::string& mask : ShortcutMasks) expectSameMaskedText(mask, 0, value);
    expectSameMaskedText("no field here.", 0, value);
  }
  expectSameMaskedText("no field here.", 0, 12.5);
}

TEST(FreeFormatShortcut, EverySixteenBitIntegerAndWholeNumbersUpTo2To53) {
  for (int i = -32768; i <= 32767; ++i) {
    expectSameFreeText(i);
    char out[NumberTextCapacity];
    const auto field = static_cast<std::int16_t>(i);
    char general[NumberTextCapacity];
    ASSERT_EQ(Text(out, writeNumberText(field, out)),
              Text(general, writeGeneralNumberText(field, 0, general)));
    if (HasFatalFailure()) return;
  }
  std::mt19937_64 random(14);
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t whole = random() >> (random() % 64);
    const Extended value = static_cast<Extended>(whole % (std::uint64_t{1} << 54));
    expectSameFreeText(i % 2 == 0 ? value : -value);
    if (HasFatalFailure()) return;
  }
  const Extended twoTo52 = 4503599627370496.0L;
  for (Extended value : std::initializer_list<Extended>{
           twoTo52 - 1, twoTo52, twoTo52 + 1, twoTo52 - 0.5L, twoTo52 * 2 - 1, 1.0L, 1.5L, 0.5L,
           0.0L, -0.0L, 9999999999999998.0L, 1e16L}) {
    expectSameFreeText(value);
    expectSameFreeText(-value);
  }
}

TEST(FreeFormatShortcut, FractionsAndAnyValueGiveTheRulesText) {
  std::mt19937_64 random(15);
  for (int i = 0; i < 300000; ++i) {
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) expectSameFreeText(any);
    const auto cents = static_cast<std::int64_t>(random() % 10000000000ULL);
    expectSameFreeText(static_cast<Extended>(cents) / 100);
    expectSameFreeText(static_cast<Extended>(cents) + 0.5L);
    if (HasFatalFailure()) return;
  }
  expectSameFreeText(std::numeric_limits<Extended>::infinity());
  expectSameFreeText(std::numeric_limits<Extended>::quiet_NaN());
}

TEST(IntegerHelpers, EightDigitCodesAreTheDecimalDigits) {
  std::vector<std::uint32_t> values = {0, 1, 9, 10, 99, 100, 9999, 10000, 10001, 99999999};
  std::mt19937 random(17);
  for (int i = 0; i < 1000000; ++i) values.push_back(random() % 100000000);
  for (std::uint32_t n = 0; n < 100000000; n += 9973) values.push_back(n);
  for (std::uint32_t n : values) {
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08u", n);
    const std::uint64_t codes = eightDigitCodes(n);
    char text[8];
    for (int i = 0; i < 8; ++i) text[i] = static_cast<char>('0' + ((codes >> (8 * i)) & 0xFF));
    ASSERT_EQ(std::string(text, 8), expected);
  }
}

// The integer helpers against the C library's conversions.
TEST(IntegerHelpers, NearestWholeAndFloorAgreeWithTheCLibrary) {
  std::mt19937_64 random(16);
  std::vector<Extended> values = {0.5L,        1.5L, 2.5L,     0x1p62L + 0.5L,
                                  0x1p63L - 1, 0.0L, 0x1p-70L, 4503599627370495.5L};
  for (int i = 0; i < 300000; ++i) {
    const Extended whole = static_cast<Extended>(random() >> 1 >> (random() % 63));
    values.push_back(whole);
    values.push_back(whole + 0.5L);
    values.push_back(static_cast<Extended>(random() >> 1) *
                     exactScaledWhole(1, -static_cast<int>(random() % 70)));
  }
  for (Extended x : values) {
    const auto plain = static_cast<long double>(x);
    if (x < 0x1p63L) {
      ASSERT_EQ(nearestUint64(x), static_cast<std::uint64_t>(std::llrint(plain))) << describe(x);
    }
    for (Extended signedX : {x, -x}) {
      const long double plainFloor = std::floor(static_cast<long double>(signedX));
      const Extended floor = floorExtended(signedX);
      ASSERT_EQ(floor, plainFloor) << describe(signedX);
      ASSERT_EQ(signBit(floor), std::signbit(plainFloor)) << describe(signedX);
    }
    if (x < 0x1p53L && floorExtended(x) == x) {
      ASSERT_EQ(smallWholeToUint64(x), static_cast<std::uint64_t>(plain)) << describe(x);
    }
  }
  for (Extended x :
       std::initializer_list<Extended>{Extended::infinity(), 0x1p63L, 0x1p64L + 2, -0x1p80L}) {
    ASSERT_EQ(floorExtended(x), std::floor(static_cast<long double>(x)));
  }
  ASSERT_TRUE(isNaN(floorExtended(Extended::quietNaN())));
}

}  // namespace
}  // namespace qv::testing
