// The screen's number texts as output fields: every digit kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/FigureForms.h"
#include "app/OutputBuffer.h"
#include "app/ScheduleWriters.h"

namespace qv::testing {
namespace {

TEST(FigureForms, FreeFormatLosesOnlyItsBlanks) {
  EXPECT_EQ(plainNumber(" 879.16 "), "879.16");
  EXPECT_EQ(plainNumber(" 599.5599999999999 "), "599.5599999999999");
  EXPECT_EQ(plainNumber("-81.44 "), "-81.44");
  EXPECT_EQ(plainNumber(" .5 "), ".5");
  EXPECT_EQ(plainNumber(" 7E-002 "), "7E-002");
}

TEST(FigureForms, MaskFieldsLosePaddingAndPutTheSignInFront) {
  const std::pair<const char*, const char*> cases[] = {
      {"    1234.50 ", "1234.50"},
      {"    1234.50-", "-1234.50"},
      {"       0.00 ", "0.00"},
      {"       0.00-", "-0.00"},
      {"12345678.90 ", "12345678.90"},
      // The overflow form: the free format's digits, unrounded, without "%".
      {"%99999999.995 ", "99999999.995"},
      {"%-123456789 ", "-123456789"},
      {"%1E+016 ", "1E+016"},
  };
  for (const auto& [masked, plain] : cases) {
    std::string out;
    appendPlainMasked(out, masked);
    EXPECT_EQ(out, plain) << masked;
    // The in-place writer: the same characters, and no more room than the
    // masked text's.
    const std::string_view text = masked;
    std::string room(text.size(), '*');
    const char* end = writePlainMasked(room.data(), text);
    EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), plain)
        << masked;
  }
}

TEST(FigureForms, JsonNumbersKeepTheDigits) {
  const std::pair<const char*, const char*> cases[] = {{"599.5599999999999", "599.5599999999999"},
                                                       {".5", "0.5"},
                                                       {"-.5", "-0.5"},
                                                       {"-81.44", "-81.44"},
                                                       {"5E-002", "5E-002"},
                                                       {"1.5E+020", "1.5E+020"},
                                                       {"0", "0"}};
  for (const auto& [plain, json] : cases) {
    std::string out;
    appendJsonNumber(out, plain);
    EXPECT_EQ(out, json) << plain;
    EXPECT_TRUE(nlohmann::json::parse(out).is_number()) << out;
  }
}

TEST(FigureForms, StringsAndCsvFieldsAreQuotedWhenTheyMustBe) {
  std::string json;
  appendJsonString(json, "a \"b\"\n\xff");
  EXPECT_EQ(nlohmann::json::parse(json), "a \"b\"\n\xEF\xBF\xBD");

  const std::pair<const char*, const char*> cases[] = {
      {"plain text", "plain text"}, {"a,b", "\"a,b\""}, {"say \"x\"", "\"say \"\"x\"\"\""}};
  for (const auto& [text, field] : cases) {
    std::string out;
    appendCsvField(out, text);
    EXPECT_EQ(out, field);
  }
}

// A batch record written in place, and one whose texts are too long for its
// stack buffer (written by appends): the same fields either way.
TEST(FigureForms, BatchCsvRecordsHoldTheRowsFields) {
  const std::string longDigits(90, '9');
  const std::string longField = "%" + longDigits + " ";
  struct Case {
    ScheduleRowView row;
    std::string record;
  };
  const Case cases[] = {
      {{" 12 ", "    1234.50 ", "      10.00-", "%1E+016 "}, "7,12,1234.50,-10.00,1E+016,\n"},
      {{" 360 ", "       0.00 ", "       0.00-", "%-123456789 "}, "7,360,0.00,-0.00,-123456789,\n"},
      {{" 1 ", longField, longField, longField},
       "7,1," + longDigits + "," + longDigits + "," + longDigits + ",\n"},
  };
  for (const auto& [row, record] : cases) {
    // Never flushed: the record stays in the buffer.
    OutputBuffer out(-1);
    appendCsvRecord(out, "7,", row);
    EXPECT_EQ(out.text(), record) << row.month;
  }
}

}  // namespace
}  // namespace qv::testing
