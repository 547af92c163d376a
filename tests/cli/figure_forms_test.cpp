// The screen's number texts as output fields: every digit kept.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"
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
    appendPlainFigure(out, FieldForm::Masked, masked);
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
    char room[FigureText::Capacity + 1];
    const std::string out(room, writeJsonNumber(room, plain));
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
    ScheduleRowFigures row;
    row.texts = {&month, &balance, &interest, &toDate};
    CsvRowRecords(c.line).append(out, row);
    EXPECT_EQ(out.buffered(), c.record) << c.texts[0];
  }
}

// The shortcuts of a row in cents against the plain forms of the row's
// texts as the screen makes them (shown values, then the mask), over
// millions of values: whole cents, a few units in the last place off them,
// near a half cent, tiny, negative, and at the ends of the mask's field.
TEST(FigureForms, RowsInCentsGiveThePlainFormsOfTheirTexts) {
  std::mt19937_64 random(42);
  const auto wholeCents = [&] {
    switch (random() % 4) {
      case 0: return static_cast<double>(random() % 100000);
      case 1: return static_cast<double>(random() % 10000000000);
      case 2: return static_cast<double>(9999999999 - random() % 3);
      default: return static_cast<double>(random() >> (random() % 64));
    }
  };
  const auto cents = [&] {
    double c = wholeCents();
    switch (random() % 8) {
      case 0: return std::nextafter(c, c + 1);
      case 1: return std::nextafter(std::nextafter(c, -1.0), -1.0);
      case 2: return c + 0.5 + std::ldexp(static_cast<double>(random() % 5) - 2, -20);
      case 3: return c + std::ldexp(1.0, -static_cast<int>(random() % 30));
      case 4: return -c;
      case 5: return c * 1e-12;
      default: return c;
    }
  };
  long taken = 0;
  long refused = 0;
  MaskState mask;
  // Fewer under the sanitizers, which look for memory errors, not cases.
  constexpr int Rows = QUORVANDELITE_SANITIZED ? 200000 : 2000000;
  for (int i = 0; i < Rows; ++i) {
    CalculatorState state;
    state.month = static_cast<std::int16_t>(1 + random() % 32767);
    state.balanceCents = cents();
    state.monthInterestCents = cents();
    state.interestToDateCents = i == 0 ? -0.0 : cents();
    ArithmeticFaults faults;
    schedule_detail::generalStoreShownValues(state, faults);
    const MonthRowTexts texts = monthRowTexts(state, mask);
    const double values[] = {state.balanceCents, state.monthInterestCents,
                             state.interestToDateCents};
    for (std::size_t k = 0; k < 3; ++k) {
      std::uint64_t whole = 0;
      if (!plainCentsOf(values[k], whole)) {
        ++refused;
        continue;
      }
      ++taken;
      char shortcut[32];
      char rule[FigureText::Capacity];
      const char* shortcutEnd = writePlainCents(shortcut, whole);
      const char* ruleEnd = writePlainMasked(rule, texts.money[k].view());
      ASSERT_EQ(std::string_view(shortcut, static_cast<std::size_t>(shortcutEnd - shortcut)),
                std::string_view(rule, static_cast<std::size_t>(ruleEnd - rule)))
          << values[k] << " shows " << texts.money[k].view();
    }
    char month[32];
    const char* monthEnd = writePlainWhole(month, static_cast<std::uint32_t>(state.month));
    ASSERT_EQ(std::string_view(month, static_cast<std::size_t>(monthEnd - month)),
              plainNumber(texts.month.view()));
  }
  EXPECT_GT(taken, Rows);
  EXPECT_GT(refused, Rows / 2);
  // Whole cents at every length, and each below 200000: dollars, point,
  // two digits.
  std::vector<std::uint64_t> wholeCentsCases = {99999999,  100000000,  100000001,
                                                999999999, 1000000000, 9999999999};
  for (std::uint64_t c = 0; c < 200000; ++c) wholeCentsCases.push_back(c);
  for (const std::uint64_t c : wholeCentsCases) {
    char digits[32];
    const char* end = writePlainCents(digits, c);
    const std::string cents = std::to_string(100 + c % 100).substr(1);
    ASSERT_EQ(std::string_view(digits, static_cast<std::size_t>(end - digits)),
              std::to_string(c / 100) + "." + cents)
        << c;
  }
  // The months' digits up to the writer's limit.
  for (std::uint32_t whole : {0u, 9u, 10u, 99u, 100u, 9999u, 10000u, 99999999u, 10000000u}) {
    char digits[32];
    const char* end = writePlainWhole(digits, whole);
    EXPECT_EQ(std::string_view(digits, static_cast<std::size_t>(end - digits)),
              std::to_string(whole));
  }
}

}  // namespace
}  // namespace qv::testing
