// The number reader: typed lines to values, and where the read position ends.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "calculator/NumericInput.h"

namespace qv::testing {
namespace {

InputLine lineOf(std::string_view text) {
  InputLine line;
  for (char c : text)
    line.characters[static_cast<std::size_t>(line.length++)] = static_cast<std::uint8_t>(c);
  return line;
}

Extended parse(std::string_view text) {
  InputLine line = lineOf(text);
  return parseNumber(line);
}

struct ParseCase {
  std::string_view typed;
  Extended value;
};

// The expected values are long double literals: the compiler rounds them
// correctly, independently of the code under test.
constexpr ParseCase TypedLines[] = {
    {"10000", 10000},
    {"  12.5  ", 12.5L},
    {"\t\n 12.5", 12.5L},
    {".5", 0.5L},
    {"5.", 5},
    {"-7.25", -7.25L},
    {"+3", 3},
    {"-.5", -0.5L},
    {"- 5", 0},
    {"-", 0},
    {".", 0},
    {"+.", 0},
    {"-&H1", 0},
    {"1,000", 1},
    {"1 000", 1},
    {"$500", 0},
    {"12ABC", 12},
    {"5#", 5},
    {"5%", 5},
    {"5!", 5},
    {"1.2.3", 1.2L},
    {"1.5E3", 1500},
    {"1.5e3", 1500},
    {"1.5D3", 1500},
    {"1.5d3", 1500},
    {"1.5E+3", 1500},
    {"25E-1", 2.5L},
    {"12E", 0},
    {"12E+", 0},
    {"12E-x", 0},
    {"2DAYS", 0},
    {"1E306", 1E306L},
    {"1E307", 0},
    {"1E-306", 1E-306L},
    {"1E-307", 0},
    {"0.1E-305", 1E-306L},
    {".000000000000000001E324", 1E306L},  // exponent 324 is still read
    {"1E325", 0},
    {"1E0000000000000000000000000000003", 1000},
    {"123456789012345678", 123456789012345678.0L},
    {"1234567890123456789", 0},
    {"000000000000000001", 1},
    {"0000000000000000001", 0},   // leading zeros count
    {"1.000000000000000000", 0},  // and so do zeros after the point
    {"1.00000000000000000", 1},
    {"0.1", 0.1L},
    {"3.14159265358979324", 3.14159265358979324L},
    {"999E306", 999E306L},  // beyond the 64-bit range, returned as read
    {"123456789012345678E-306", 123456789012345678E-306L},
    {"987654321987654321E288", 987654321987654321E288L},
    {"7E-300", 7E-300L},
    {"4.9E-20", 4.9E-20L},
    {std::string_view("12\0"
                      "5",
                      4),
     12},  // a key without a character ends the number
    {"&H1F", 31},
    {"&h1f", 31},
    {"&O17", 15},
    {"&Q17", 15},
    {"&q17", 15},
    {"&17", 15},
    {"&B101", 5},
    {"&b101", 5},
    {"&HFFFF", -1},
    {"&H8000", -32768},
    {"&H7FFF", 32767},
    {"&177777", -1},
    {"&H10000", 0},
    {"&H00000000000001", 1},
    {"&", 0},
    {"&H", 0},
    {"&B2", 0},
    {"&8", 0},
    {"&O78", 7},
    {"&HFG", 15},
    {"", 0},
    {"   ", 0},
};

TEST(ParseNumber, TypedLinesGiveTheirValues) {
  for (const ParseCase& c : TypedLines) {
    EXPECT_EQ(parse(c.typed), c.value) << "typed: \"" << c.typed << "\"";
  }
}

TEST(ParseNumber, ZeroHasNoSign) {
  for (std::string_view typed : {"-0", "-0.000", "-0E5", "-5E400", "- 5", "-12E"}) {
    EXPECT_FALSE(signBit(parse(typed))) << typed;
  }
}

TEST(ParseNumber, ValueComesBackUnroundedInExtendedPrecision) {
  // 18 digits need more than the 53 bits of a 64-bit float.
  const Extended eighteenDigits = parse("123456789012345679");
  EXPECT_EQ(eighteenDigits, 123456789012345679.0L);
  EXPECT_NE(eighteenDigits, static_cast<Extended>(static_cast<double>(eighteenDigits)));
  EXPECT_GT(parse("999E306"), static_cast<Extended>(DBL_MAX));
}

TEST(ParseNumber, ScalesWithinTwentySevenAreExact) {
  // 10^27 is the largest power of ten a 64-bit significand holds, so digits
  // times 10^scale is one correctly rounded product or quotient of exact
  // operands.
  for (int scale = -27; scale <= 27; ++scale) {
    const std::string typed = "123456789E" + std::to_string(scale);
    Extended power = 1;
    for (int i = 0; i < std::abs(scale); ++i) power *= 10;
    const Extended expected = scale < 0 ? 123456789.0L / power : 123456789.0L * power;
    EXPECT_EQ(parse(typed), expected) << typed;
  }
}

struct PositionCase {
  std::string_view typed;
  int position;
};

TEST(ParseNumber, ReadPositionMovesPastNumberBlanksAndOneComma) {
  constexpr PositionCase cases[] = {
      {"1,000", 2}, {"  12.5  ", 8}, {"12 , 7", 5},    {"12ABC", 2}, {"2DAYS", 2},
      {"12E+x", 4}, {"&H1F,", 5},    {"&8", 1},        {"$500", 0},  {"", 0},
      {"1,,2", 2},  {"- 5", 2},      {"5\t\n,\n9", 5}, {"1.2.3", 3},
  };
  for (const PositionCase& c : cases) {
    InputLine line = lineOf(c.typed);
    parseNumber(line);
    EXPECT_EQ(line.readPosition, c.position) << "typed: \"" << c.typed << "\"";
  }
}

TEST(ParseNumber, SuccessiveCallsTakeACommaSeparatedList) {
  InputLine line = lineOf(" 1, -2.5 ,&H10,4E1");
  EXPECT_EQ(parseNumber(line), 1);
  EXPECT_EQ(parseNumber(line), -2.5L);
  EXPECT_EQ(parseNumber(line), 16);
  EXPECT_EQ(parseNumber(line), 40);
  EXPECT_EQ(line.readPosition, line.length);
  EXPECT_EQ(parseNumber(line), 0);  // nothing left
}

TEST(ParseNumber, LongRunsOfDigitsDoNotWrapAround) {
  // Digits beyond what any counter holds still end as 0, not as a wrapped
  // value.
  EXPECT_EQ(parse("1E" + std::string(200, '9')), 0);
  EXPECT_EQ(parse("&H" + std::string(200, 'F')), 0);
  EXPECT_EQ(parse(std::string(200, '9')), 0);
  EXPECT_EQ(parse("." + std::string(250, '0') + "1"), 0);
}

// A text read outside the prompts is read as the same typed line would be:
// the first 255 codes, from the start.
TEST(ParseNumberText, ReadsLikeATypedLine) {
  EXPECT_EQ(parseNumberText(" -2.5E1 MONTHS"), -25);
  EXPECT_EQ(parseNumberText("&HFFFF"), -1);
  EXPECT_EQ(parseNumberText(""), 0);
  EXPECT_EQ(parseNumberText(std::string(253, ' ') + "12"), 12);
  EXPECT_EQ(parseNumberText(std::string(254, ' ') + "12"), 1);  // the "2" is the 256th code
  const InputLine line = inputLineOf(std::string(300, '7'));
  EXPECT_EQ(line.length, MaxInputLength);
  EXPECT_EQ(line.readPosition, 0);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// Every form the reader gives 0 for is told apart from a written 0, and the
// value stays what parseNumber gives.
TEST(ParseNumber, TellsHowTheNumberWasWritten) {
  const std::pair<std::string_view, NumberForm> cases[] = {
      {"0", NumberForm::Complete},         {"-0.0", NumberForm::Complete},
      {"12E5", NumberForm::Complete},      {"&H0", NumberForm::Complete},
      {"&HFFFF", NumberForm::Complete},    {"1E306", NumberForm::Complete},
      {"12ABC", NumberForm::Complete},     {"5,", NumberForm::Complete},
      {"-", NumberForm::Incomplete},       {"- 5", NumberForm::Incomplete},
      {".", NumberForm::Incomplete},       {"12E", NumberForm::Incomplete},
      {"2DAYS", NumberForm::Incomplete},   {"1E325", NumberForm::Incomplete},
      {"1E307", NumberForm::Incomplete},   {"1234567890123456789", NumberForm::Incomplete},
      {"&", NumberForm::Incomplete},       {"&H", NumberForm::Incomplete},
      {"&H10000", NumberForm::Incomplete}, {"", NumberForm::Missing},
      {"abc", NumberForm::Missing},        {"$500", NumberForm::Missing},
      {",5", NumberForm::Missing},
  };
  for (const auto& [typed, expected] : cases) {
    InputLine line = lineOf(typed);
    NumberForm form = NumberForm::Missing;
    const Extended value = parseNumber(line, form);
    EXPECT_EQ(form, expected) << typed;
    EXPECT_EQ(value, parse(typed)) << typed;
    if (expected != NumberForm::Complete) {
      EXPECT_EQ(value, 0) << typed;
    }
  }
}

}  // namespace
}  // namespace qv::testing
