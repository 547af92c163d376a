// The screen's number texts as output fields: every digit kept.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CsvWriter.h"
#include "cli/FigureForms.h"
#include "cli/JsonWriter.h"
#include "cli/OutputBuffer.h"

namespace qv::testing {
namespace {

// A figure's text in its fixed buffer, over what an older, longer text left
// there: a writer must not read past the text's end.
FigureText figureOver(std::string_view text, char leftOver) {
  FigureText figure(std::string(FigureText::Capacity, leftOver));
  figure.assign(text);
  return figure;
}

// The in-place writer of a figure's plain form: the same characters as
// `plain`, over either kind of left-over characters.
template <typename Writer>
void expectWrittenInPlace(Writer writer, std::string_view text, std::string_view plain) {
  for (char leftOver : {' ', '7'}) {
    const FigureText figure = figureOver(text, leftOver);
    std::string room(FigureText::Capacity, '*');
    const char* end = writer(room.data(), figure.view());
    EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), plain)
        << "[" << text << "] over '" << leftOver << "'";
  }
}

TEST(FigureForms, FreeFormatLosesOnlyItsBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {" 879.16 ", "879.16"},
      {" 599.5599999999999 ", "599.5599999999999"},
      {"-81.44 ", "-81.44"},
      {" .5 ", ".5"},
      {" 7E-002 ", "7E-002"},
      {" 32767 ", "32767"},
      {" ", ""},
      {" -1.234567890123457E+4931 ", "-1.234567890123457E+4931"},
  };
  for (const auto& [freeText, plain] : cases) {
    EXPECT_EQ(plainNumber(freeText), plain);
    expectWrittenInPlace(
        [](char* out, std::string_view text) { return writePlainNumber(out, text); }, freeText,
        plain);
  }
}

TEST(FigureForms, MaskFieldsLosePaddingAndPutTheSignInFront) {
  const std::pair<const char*, const char*> cases[] = {
      {"    1234.50 ", "1234.50"},
      {"    1234.50-", "-1234.50"},
      {"       0.00 ", "0.00"},
      {"       0.00-", "-0.00"},
      {"12345678.90 ", "12345678.90"},
      {"            ", ""},
      {"           -", "-"},
      // Wider fields than the schedule's.
      {"                    1.5 ", "1.5"},
      {"               123456789012345678.25-", "-123456789012345678.25"},
      // The overflow form: the free format's digits, unrounded, without "%".
      {"%99999999.995 ", "99999999.995"},
      {"%-123456789 ", "-123456789"},
      {"%1E+016 ", "1E+016"},
  };
  for (const auto& [masked, plain] : cases) {
    std::string out;
    appendPlainFigure(out, FigureForm::Masked, masked);
    EXPECT_EQ(out, plain) << masked;
    // The in-place writer: the same characters, and no more room than the
    // masked text's.
    const std::string_view text = masked;
    std::string room(text.size(), '*');
    const char* end = writePlainMasked(room.data(), text);
    EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), plain)
        << masked;
    expectWrittenInPlace(
        [](char* out, std::string_view text) { return writePlainMasked(out, text); }, masked,
        plain);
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

// A batch record: the loan's line number, the row's fields, ",\n"; the
// longest line numbers and figure texts fit its buffer.
TEST(FigureForms, BatchCsvRecordsHoldTheRowsFields) {
  const std::string longDigits(38, '9');
  const std::string longField = "%" + longDigits + " ";
  ASSERT_EQ(longField.size(), FigureText::Capacity);
  struct Case {
    std::int64_t line;
    std::array<const char*, 4> texts;
    std::string record;
  };
  const Case cases[] = {
      {7, {" 12 ", "    1234.50 ", "      10.00-", "%1E+016 "}, "7,12,1234.50,-10.00,1E+016,\n"},
      {7,
       {" 360 ", "       0.00 ", "       0.00-", "%-123456789 "},
       "7,360,0.00,-0.00,-123456789,\n"},
      {-9223372036854775807 - 1,
       {" 1 ", longField.c_str(), longField.c_str(), longField.c_str()},
       "-9223372036854775808,1," + longDigits + "," + longDigits + "," + longDigits + ",\n"},
  };
  for (const Case& c : cases) {
    const FigureText month = figureOver(c.texts[0], '5');
    const FigureText balance = figureOver(c.texts[1], '5');
    const FigureText interest = figureOver(c.texts[2], '5');
    const FigureText toDate = figureOver(c.texts[3], '5');
    // Never flushed: the record stays in the buffer.
    OutputBuffer out(-1);
    CsvRowRecords(c.line).append(out, {&month, &balance, &interest, &toDate});
    EXPECT_EQ(out.buffered(), c.record) << c.texts[0];
  }
}

}  // namespace
}  // namespace qv::testing
