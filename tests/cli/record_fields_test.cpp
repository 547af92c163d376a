// The record fields as the one description of every record: each field
// named once per front end, and the writers of every form following the
// lists by name, so that a field holds the same figure in the CSV and in
// the JSON whatever its place.
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/RecordFields.h"
#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// "interest_to_date" -> "interestToDate": how the package names the
// records' fields, as its README documents them.
std::string camelCase(std::string_view name) {
  std::string camel;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '_' && i + 1 < name.size())
      camel.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(name[++i]))));
    else
      camel.push_back(name[i]);
  }
  return camel;
}

template <typename Fields>
void expectEachNamedOnce(const Fields& fields, const char* record) {
  std::set<std::string_view> records, package;
  for (const auto& field : fields) {
    EXPECT_FALSE(field.names.records.empty()) << record;
    EXPECT_TRUE(records.insert(field.names.records).second)
        << record << ": " << field.names.records << " twice";
    EXPECT_TRUE(package.insert(field.names.package).second)
        << record << ": " << field.names.package << " twice";
    EXPECT_EQ(field.names.package, camelCase(field.names.records)) << record;
    EXPECT_NE(field.names.records, LineColumn) << record;
    EXPECT_NE(field.names.records, ErrorColumn) << record;
  }
}

TEST(RecordFields, EachFieldIsNamedOnceInTheRecordsAndInThePackage) {
  expectEachNamedOnce(LoanFields, "loan");
  expectEachNamedOnce(TotalsFields, "totals");
  expectEachNamedOnce(LoanResultFields, "batch record");
  expectEachNamedOnce(RowFields, "row");
  expectEachNamedOnce(TypedLoanFields, "typed loan");
  // A problem's fields: a name wherever one is shown, each name once in a
  // front end, and the value its form needs.
  std::set<std::string_view> records, package;
  for (const ProblemField& field : ProblemFields) {
    for (const auto& [shown, names] :
         {std::pair{field.records, &records}, std::pair{field.package, &package}}) {
      EXPECT_EQ(shown.name.empty(), shown.when == ProblemHas::Never) << shown.name;
      if (!shown.name.empty()) {
        EXPECT_TRUE(names->insert(shown.name).second) << shown.name;
      }
    }
    EXPECT_TRUE(!field.records.name.empty() || !field.package.name.empty());
    EXPECT_TRUE(field.form == FieldForm::Integer || field.form == FieldForm::Text);
    EXPECT_EQ(field.integer != nullptr, field.form == FieldForm::Integer) << field.records.name;
    EXPECT_EQ(field.text != nullptr, field.form == FieldForm::Text) << field.records.name;
  }
}

// A CSV record's fields; the last one (the error) may be quoted.
std::vector<std::string> csvFields(const std::string& record, std::size_t count) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < count) {
    const std::size_t comma = record.find(',', start);
    fields.push_back(record.substr(start, comma - start));
    start = comma + 1;
  }
  std::string last = record.substr(start);
  if (last.size() >= 2 && last.front() == '"') {
    std::string unquoted;
    for (std::size_t i = 1; i + 1 < last.size(); ++i) {
      unquoted.push_back(last[i]);
      if (last[i] == '"') ++i;
    }
    last = unquoted;
  }
  fields.push_back(last);
  return fields;
}

// Where a column is in the header.
std::size_t columnOf(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// The CSV's error column against the JSON's problem: the stop's text and
// reason, or the reason alone.
void expectSameProblem(const std::string& csvError, const nlohmann::json& record) {
  ASSERT_TRUE(record.contains(ErrorColumn)) << csvError;
  const nlohmann::json& problem = record[ErrorColumn];
  const std::string reason = problem["reason"];
  EXPECT_EQ(csvError,
            problem.contains("text") ? std::string(problem["text"]) + ": " + reason : reason);
}

// A figure of both forms: the same number (the digits are held elsewhere;
// here the field's place is).
void expectSameFigure(const std::string& csv, const nlohmann::json& json, std::string_view name) {
  ASSERT_TRUE(json.is_number()) << name << ": " << json;
  EXPECT_EQ(std::stod(csv), json.get<double>()) << name;
}

// Loans of every outcome: figures, an amount of .5 and of 5 with a point, a
// typed payment, long and huge ones, a stop at the entry and in the middle
// of the table, each refusal and a line that is no loan.
constexpr const char* Loans =
    "1000,12,3\n0.5E1,6,12\n10000,10,12,879.155\n99999999,99.99,480\n12345.678,6,12\n"
    "99999999,1000,1150,1\n10000,10,0\n0,1,1\n100000000,1,1\n1,2\n";

TEST(RecordFields, TheCsvAndTheJsonHoldTheSameFigureUnderTheSameName) {
  const std::vector<std::string> csv = linesOf(runCommand({"batch"}, Loans).output);
  const std::vector<std::string> json =
      linesOf(runCommand({"batch", "--format", "jsonl"}, Loans).output);
  ASSERT_EQ(csv.size(), json.size() + 1);
  const std::vector<std::string> header = csvFields(csv[0], LoanResultFields.size() + 2);
  EXPECT_EQ(header.front(), LineColumn);
  EXPECT_EQ(header.back(), ErrorColumn);
  for (std::size_t k = 0; k < json.size(); ++k) {
    const std::vector<std::string> fields = csvFields(csv[k + 1], header.size());
    const nlohmann::json record = nlohmann::json::parse(json[k]);
    EXPECT_EQ(std::stoll(fields[columnOf(header, LineColumn)]), record[LineColumn]);
    for (const LoanField& field : LoanResultFields) {
      const std::string& text = fields[columnOf(header, field.names.records)];
      // The loan's figures are in its object, the payment beside it, the
      // totals in theirs.
      const std::string name(field.names.records);
      const nlohmann::json* figure = nullptr;
      for (const char* part : {LoanMember.data(), TotalsMember.data()})
        if (record.contains(part) && record[part].contains(name)) figure = &record[part][name];
      if (name == PaymentField.names.records && record.contains(name)) figure = &record[name];
      if (text.empty())
        EXPECT_EQ(figure, nullptr) << csv[k + 1] << ": " << name;
      else if (figure == nullptr)
        ADD_FAILURE() << json[k] << " has no " << name;
      else
        expectSameFigure(text, *figure, name);
    }
    const std::string& error = fields[columnOf(header, ErrorColumn)];
    if (error.empty())
      EXPECT_TRUE(record.contains(TotalsMember)) << json[k];
    else
      expectSameProblem(error, record);
  }
}

TEST(RecordFields, EveryRowHoldsTheSameFiguresInTheCsvAndInTheJson) {
  const std::vector<std::string> csv = linesOf(runCommand({"batch", "--schedule"}, Loans).output);
  const std::vector<std::string> json =
      linesOf(runCommand({"batch", "--format", "jsonl", "--schedule"}, Loans).output);
  const std::vector<std::string> header = csvFields(csv[0], RowFields.size() + 2);
  std::size_t at = 1;
  std::size_t rows = 0;
  for (const std::string& line : json) {
    const nlohmann::json record = nlohmann::json::parse(line);
    const std::string number = std::to_string(record[LineColumn].get<long long>());
    const nlohmann::json tableRows =
        record.contains(RowsMember) ? record[RowsMember] : nlohmann::json::array();
    for (const nlohmann::json& row : tableRows) {
      ASSERT_LT(at, csv.size());
      const std::vector<std::string> fields = csvFields(csv[at++], header.size());
      EXPECT_EQ(fields[columnOf(header, LineColumn)], number);
      EXPECT_EQ(fields[columnOf(header, ErrorColumn)], "");
      for (const RowField& field : RowFields) {
        const std::string name(field.names.records);
        expectSameFigure(fields[columnOf(header, name)], row[name], name);
      }
      ++rows;
    }
    if (record.contains(ErrorColumn)) {
      ASSERT_LT(at, csv.size());
      const std::vector<std::string> fields = csvFields(csv[at++], header.size());
      EXPECT_EQ(fields[columnOf(header, LineColumn)], number);
      for (const RowField& field : RowFields)
        EXPECT_EQ(fields[columnOf(header, field.names.records)], "") << csv[at - 1];
      expectSameProblem(fields[columnOf(header, ErrorColumn)], record);
    }
  }
  EXPECT_EQ(at, csv.size());
  // The loans have rows in cents and rows from their texts (the huge
  // balances), up to a stop after 1133 of them.
  EXPECT_GT(rows, 1133u);
}

}  // namespace
}  // namespace qv::testing
