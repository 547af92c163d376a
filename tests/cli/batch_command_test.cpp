// `batch` in this process: which lines are loans, how records are numbered
// and laid out, and what a bad line gives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// Nine columns. The error is the last one and stays empty for a loan that worked, which is why
// good records end in a comma.
constexpr const char* TotalsHeader =
    "line,amount,rate,months,payment,last_payment,total_payments,total_interest,error";

TEST(BatchCommand, SkipsTheHeaderCommentsAndBlankLinesButCountsThem) {
  const CommandResult run =
      runCommand({"batch"},
                 "AMOUNT, Rate ,months\r\n\n   \t\n# a comment\n  # another\n10000,10,12\r\n"
                 "1000 , 12 , 12 , 100\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(linesOf(run.output),
            (std::vector<std::string>{TotalsHeader, "6,10000,10,12,879.16,879.13,10549.89,549.89,",
                                      "7,1000,12,12,100,58.98,1058.98,58.98,"}));
}

TEST(BatchCommand, TakesASpreadsheetsByteOrderMark) {
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and the "a" of "amount" is one.
  const CommandResult run = runCommand({"batch"},
                                       "\xEF\xBB\xBF"
                                       "amount,rate,months\r\n10000,10,12\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(
      linesOf(run.output),
      (std::vector<std::string>{TotalsHeader, "2,10000,10,12,879.16,879.13,10549.89,549.89,"}));
}

TEST(BatchCommand, AHeaderIsOnlyTheFirstLineOfFieldNames) {
  // Later, or misspelt, it is a line that fails.
  const CommandResult run = runCommand({"batch"}, "10000,10,12\namount,rate,months\n");
  EXPECT_EQ(run.status, 1);
  const auto lines = linesOf(run.output);
  ASSERT_EQ(lines.size(), 3u);
  // The reason itself quotes the field, so CSV wraps the whole reason in quotes and doubles the
  // inner ones. The eight commas before it mean that no loan field or figure is filled in.
  EXPECT_EQ(lines[2], "2,,,,,,,,\"field 1 (amount) is \"\"amount\"\", which is not a number\"");
  EXPECT_EQ(linesOf(runCommand({"batch"}, "amount,rate,month\n").output)[1].substr(0, 9),
            "1,,,,,,,,");
}

// Each bad line is followed by a good one, whose record must come out complete although the run
// ends with status 1.
TEST(BatchCommand, ABadLineGetsItsErrorAndTheOthersGoOn) {
  struct Case {
    const char* line;
    const char* record;
  };
  // How much of the record is filled shows how far the loan got. A line refused while it is read
  // leaves all the loan fields empty, as do 40000 months. A rate of 0 fails only at the payment,
  // so 10000,0,12 is already there; the overflow in month 103 also shows the override 0, and 1E6
  // written out as 1000000.
  const Case cases[] = {
      {"10000,10",
       "1,,,,,,,,has 2 fields; a loan is amount,rate,months or amount,rate,months,payment"},
      {"1,2,3,4,5",
       "1,,,,,,,,has 5 fields; a loan is amount,rate,months or amount,rate,months,payment"},
      {"10000,,12", "1,,,,,,,,field 2 (rate) is empty"},
      {"10000,10,12,1E",
       "1,,,,,,,,field 4 (payment) is \"\"1E\"\", which the number reader cannot "
       "take (the prompts would read 0)"},
      {"0.4,10,12", "1,,,,,,,,the amount's whole part is 0, which the entry screen asks again for"},
      {"100000000,10,12",
       "1,,,,,,,,SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE: the amount is 100000000 or more"},
      {"10000,10,40000",
       "1,,,,,,,,Error 6  at pgm-ctr: 1535: the number of months is out of range: it must round "
       "to a whole number from -32768 to 32767"},
      {"10000,0,12",
       "1,10000,0,12,,,,,Error 11  at pgm-ctr: 1628: the rate is 0, so the payment divides by "
       "zero"},
      {"99999999,1E6,105,0",
       "1,99999999,1000000,105,0,,,,Error 6  at pgm-ctr: 2050: in month 103, the month's interest "
       "is beyond the range of a 64-bit float (about 1.8E+308)"},
  };
  for (const Case& c : cases) {
    const CommandResult run = runCommand({"batch"}, std::string(c.line) + "\n10000,10,12\n");
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_EQ(run.error, "quorvandelite: 1 line failed; the records say why\n") << c.line;
    const auto lines = linesOf(run.output);
    ASSERT_EQ(lines.size(), 3u) << c.line;
    // Quoted where it holds a comma or a quote.
    std::string record = lines[1];
    // A reason without a comma or quote is not wrapped and is compared as it stands. For a wrapped
    // one the first comma followed by a quote marks the opening quote; that and the closing quote
    // at the end are taken off. Inner quotes stay doubled, as in the expected text for 1E.
    if (const auto quote = record.find(",\""); quote != std::string::npos) {
      record.erase(quote + 1, 1);
      record.pop_back();
      for (std::size_t at; (at = record.find("\"\"\"\"")) != std::string::npos;)
        record.erase(at, 2);
    }
    EXPECT_EQ(record, c.record) << c.line;
    EXPECT_EQ(lines[2], "2,10000,10,12,879.16,879.13,10549.89,549.89,") << c.line;
  }
}

// The offset is added to the line's position in the piece: with 40, the first line is 41. Giving
// the option also drops the output header, so that the records of several pieces can be joined.
TEST(BatchCommand, LineOffsetNumbersFromItAndLeavesTheHeaderOut) {
  const std::string loans = "amount,rate,months\n10000,10,12\n";
  const CommandResult piece = runCommand({"batch", "--line-offset", "40"}, loans);
  // The header of a piece from the middle of a file is a line like any other.
  EXPECT_EQ(linesOf(piece.output),
            (std::vector<std::string>{
                "41,,,,,,,,\"field 1 (amount) is \"\"amount\"\", which is not a number\"",
                "42,10000,10,12,879.16,879.13,10549.89,549.89,"}));
  // Schedule records start with the loan's line, then the month. At 1 percent a month, month 1 has
  // 10.00 interest and the payment of 507.52 leaves 502.48; month 2 adds 5.02, which makes 15.02
  // to date.
  const CommandResult rows =
      runCommand({"batch", "--schedule", "--line-offset", "7"}, "1000,12,2\n");
  EXPECT_EQ(linesOf(rows.output),
            (std::vector<std::string>{"8,1,502.48,10.00,10.00,", "8,2,0.00,5.02,15.02,"}));
}

TEST(BatchCommand, JsonLinesAreOneObjectPerLoan) {
  const CommandResult run = runCommand({"batch", "--format", "jsonl", "--schedule"},
                                       "# loans\n1000,12,2\n10000,0,12\nx\n");
  const auto lines = linesOf(run.output);
  ASSERT_EQ(lines.size(), 3u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["line"], 2);
  EXPECT_EQ(first["loan"], nlohmann::json::parse(R"({"amount":1000,"rate":12,"months":2})"));
  EXPECT_EQ(first["payment"], 507.52);
  ASSERT_EQ(first["rows"].size(), 2u);
  EXPECT_EQ(first["rows"][1],
            nlohmann::json::parse(
                R"({"month":2,"balance":0.00,"interest":5.02,"interest_to_date":15.02})"));
  EXPECT_EQ(first["totals"]["total_interest"], 15.02);
  // An error stop carries its number and location as separate values beside the text. The figures'
  // keys are absent, not null or 0.
  const auto stopped = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(stopped["error"]["text"], "Error 11  at pgm-ctr: 1628");
  EXPECT_EQ(stopped["error"]["error"], 11);
  EXPECT_EQ(stopped["error"]["location"], 1628);
  EXPECT_FALSE(stopped.contains("rows"));
  EXPECT_FALSE(stopped.contains("payment"));
  const auto refused = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(refused["line"], 4);
  // A lone "x" is refused for its field count, before anyone asks whether it is a number.
  EXPECT_EQ(refused["error"]["reason"],
            "has 1 field; a loan is amount,rate,months or amount,rate,months,payment");
}

// What Python's csv module, spreadsheets and CSV libraries write: quoted
// fields, and a row without a payment with its last comma.
TEST(BatchCommand, ReadsFieldsAsCsvWritesThem) {
  // Each pair is an unusual spelling and its plain form. An empty last field, blank or quoted,
  // means no payment override, and carriage returns at the end of a field count as blanks.
  const std::pair<const char*, const char*> sameLoans[] = {
      {"10000,10,12,", "10000,10,12"},
      {"10000,10,12, \t", "10000,10,12"},
      {"10000,10,12,\"\"", "10000,10,12"},
      {"\"10000\",\"10\",\"12\"", "10000,10,12"},
      {"\"1000\",12,12,\"100\"", "1000,12,12,100"},
      {" \"1000\" , 12,\"12\" ", "1000,12,12"},
      {"1000\r,12,2", "1000,12,2"},
      {"1000,12\r,2\r\r", "1000,12,2"},
  };
  for (const auto& [given, plain] : sameLoans) {
    const CommandResult run = runCommand({"batch", "--schedule"}, std::string(given) + "\n");
    EXPECT_EQ(run.status, 0) << given << ": " << run.output;
    // Comparing whole outputs of two runs covers every row and figure without writing them out
    // here.
    EXPECT_EQ(run.output, runCommand({"batch", "--schedule"}, std::string(plain) + "\n").output)
        << given;
  }
  // A quoted header is a header.
  EXPECT_EQ(linesOf(runCommand({"batch"}, "\"Amount\",\"Rate\",\"Months\"\n").output),
            (std::vector<std::string>{TotalsHeader}));

  // The reasons show a quote inside a field as \x22. In the second case the field is 1"2: the
  // number reader takes the 1 and leaves "2, which is printed as \x222, the escape followed by the
  // digit 2. In the third case the quote never closes, so the field ends at the first comma with
  // its quote kept.
  const std::pair<const char*, const char*> refused[] = {
      // A quoted comma is the field's, and a doubled quote is a quote.
      {"\"10,000\",10,12",
       "field 1 (amount) is \"10,000\": only blanks may follow the number, not \",000\""},
      {"\"1\"\"2\",10,12",
       "field 1 (amount) is \"1\\x222\": only blanks may follow the number, not \"\\x222\""},
      // Not a quoted field: the quote is the field's own character.
      {"\"10000,10,12", "field 1 (amount) is \"\\x2210000\", which is not a number"},
      {"1\"0\",10,12",
       "field 1 (amount) is \"1\\x220\\x22\": only blanks may follow the number, "
       "not \"\\x220\\x22\""},
      // Only the payment may be left out.
      {"10000,10,,", "field 3 (months) is empty"},
      {"10000,10,12,,", "has 5 fields; a loan is amount,rate,months or amount,rate,months,payment"},
  };
  for (const auto& [given, reason] : refused) {
    // JSON lines are used so that the parser undoes the output's own quoting and the reason can be
    // compared directly.
    const CommandResult run = runCommand({"batch", "--format", "jsonl"}, std::string(given) + "\n");
    EXPECT_EQ(run.status, 1) << given;
    // Stops here on empty output, because the JSON parser throws when it is given nothing.
    ASSERT_FALSE(run.output.empty()) << given;
    EXPECT_EQ(nlohmann::json::parse(run.output)["error"]["reason"], reason) << given;
  }
}

// An input that cannot be read gets no output at all, and its name quoted.
TEST(BatchCommand, ReadsAFileAndSaysWhenItCannot) {
  struct Case {
    const char* file;
    const char* error;
  };
  // An empty name is a file that cannot be opened, not a request for standard input. A directory
  // does open and fails only when read, hence the other wording. Control characters in a name come
  // out as \x escapes, so a terminal shows them instead of obeying them.
  const Case cases[] = {
      {"/nonexistent/loans.csv",
       "quorvandelite: cannot open \"/nonexistent/loans.csv\": No such file or directory\n"},
      {"", "quorvandelite: cannot open \"\": No such file or directory\n"},
      {"/", "quorvandelite: cannot read \"/\": Is a directory\n"},
      {"/nonexistent/\x1B]0;owned\x07\x1B[2J",
       "quorvandelite: cannot open \"/nonexistent/\\x1B]0;owned\\x07\\x1B[2J\": No such file or "
       "directory\n"},
  };
  for (const Case& c : cases) {
    // CSV output normally starts with a header, so the empty output also proves that nothing is
    // written before the input has been read.
    for (const char* format : {"csv", "jsonl"}) {
      const CommandResult run = runCommand({"batch", "--format", format, c.file});
      EXPECT_EQ(run.status, 1) << c.file;
      EXPECT_EQ(run.output, "") << c.file;
      EXPECT_EQ(run.error, c.error) << c.file;
    }
  }
}

}  // namespace
}  // namespace qv::testing
