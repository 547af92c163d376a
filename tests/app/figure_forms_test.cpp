// The screen's number texts as output fields: every digit kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/FigureForms.h"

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

}  // namespace
}  // namespace qv::testing
