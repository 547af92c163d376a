// A number given as an argument or a batch field: read as a prompt reads it,
// but refused when it is empty or anything but blanks follows the number.
#include <gtest/gtest.h>

#include "cli/NumberField.h"

namespace qv::testing {
namespace {

// Covers the accepted spellings: blanks on both sides, E or D before an exponent, and &H or &B for
// other bases. &HFFFF is -1 because such digits are read as a signed 16-bit value.
TEST(NumberField, ReadsWhatThePromptsRead) {
  const std::pair<const char*, Extended> cases[] = {
      {"10000", 10000},
      {"  12.5\t", 12.5},
      {"-12", -12},
      {"1E4", 10000},
      {"1.5D3", 1500},
      {"&H2710", 10000},
      {"&HFFFF", -1},
      {".5", 0.5},
      {"5.", 5},
      {"+3", 3},
      {"0", 0},
      {"-0", 0},
      {"1E306", 1e306L},
      {"25E-1", 2.5},
      {"&B101 \n", 5},
      {"999E306", 999e306L},
      {"123456789012345678", 123456789012345678.0L},
  };
  for (const auto& [text, value] : cases) {
    const FieldReading reading = readNumberField(text);
    EXPECT_TRUE(reading.ok()) << text;
    // Compared exactly, without a tolerance. The L on the long literals matters:
    // 123456789012345678 needs 56 significant bits, and a double has 53.
    EXPECT_EQ(reading.value, value) << text;
  }
}

TEST(NumberField, RefusesAnythingButBlanksAfterTheNumber) {
  struct Case {
    const char* text;
    FieldProblem problem;
    // What is left from the first character that is neither part of the number nor a blank after
    // it: "1 000" leaves "000". It is empty for the other problems.
    const char* rest;
  };
  // Neighbouring cases mark the borders. "12ABC" stops after 12, but the D in "2DAYS" begins an
  // exponent that has no digits, so the number itself is unreadable. 999E306 is read above while
  // 1E307 is refused, and 18 digits are read while 19 are not.
  const Case cases[] = {
      {"", FieldProblem::Empty, ""},
      {"   \t", FieldProblem::Empty, ""},
      {"12x", FieldProblem::TextAfterNumber, "x"},
      {"1,000", FieldProblem::TextAfterNumber, ",000"},
      {"5,", FieldProblem::TextAfterNumber, ","},
      {"1 000", FieldProblem::TextAfterNumber, "000"},
      {"1.2.3", FieldProblem::TextAfterNumber, ".3"},
      {"5%", FieldProblem::TextAfterNumber, "%"},
      {"12ABC", FieldProblem::TextAfterNumber, "ABC"},
      {"$500", FieldProblem::NotANumber, ""},
      {"abc", FieldProblem::NotANumber, ""},
      {",5", FieldProblem::NotANumber, ""},
      // What the prompts would quietly read as 0.
      {"- 5", FieldProblem::Unreadable, ""},
      {"-", FieldProblem::Unreadable, ""},
      {".", FieldProblem::Unreadable, ""},
      {"12E", FieldProblem::Unreadable, ""},
      {"2DAYS", FieldProblem::Unreadable, ""},
      {"1E307", FieldProblem::Unreadable, ""},
      {"1E-400", FieldProblem::Unreadable, ""},
      {"1234567890123456789", FieldProblem::Unreadable, ""},
      {"&H10000", FieldProblem::Unreadable, ""},
      {"&", FieldProblem::Unreadable, ""},
      {"&H", FieldProblem::Unreadable, ""},
  };
  for (const Case& c : cases) {
    const FieldReading reading = readNumberField(c.text);
    EXPECT_EQ(reading.problem, c.problem) << c.text;
    // Checked for every case, so a refusal of another kind must not leave a rest behind.
    EXPECT_EQ(reading.rest, c.rest) << c.text;
  }
}

TEST(NumberField, TakesAtMostATypedLine) {
  // 254 blanks and one digit make 255 characters, the longest field taken. One more blank is too
  // long, although blanks may otherwise follow a number.
  const std::string longest = std::string(254, ' ') + "7";
  EXPECT_TRUE(readNumberField(longest).ok());
  EXPECT_EQ(readNumberField(longest + " ").problem, FieldProblem::TooLong);
}

// The description needs both the field and its reading: it quotes the first and takes the problem
// and the rest from the second. A double quote inside the field is escaped as \x22, so it cannot
// be mistaken for the closing one.
TEST(NumberField, DescribesWhatWasThere) {
  EXPECT_EQ(describeFieldProblem("", readNumberField("")), "is empty");
  EXPECT_EQ(describeFieldProblem("12x", readNumberField("12x")),
            "is \"12x\": only blanks may follow the number, not \"x\"");
  EXPECT_EQ(describeFieldProblem("abc", readNumberField("abc")),
            "is \"abc\", which is not a number");
  // Bytes that would not show are written as escapes.
  EXPECT_EQ(describeFieldProblem("1\x01\"", readNumberField("1\x01\"")),
            "is \"1\\x01\\x22\": only blanks may follow the number, not \"\\x01\\x22\"");
}

}  // namespace
}  // namespace qv::testing
