// One source of truth: random loans (overrides, negative and fractional
// inputs, refusals, error stops, the longest schedules) go through the
// full-screen calculator on the headless terminal and through `payment`,
// `schedule` and `batch`; every figure must have the same text, every error
// the same number at the same location.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "tests/cli/CommandRun.h"
#include "tests/cli/JsonLexemes.h"
#include "tests/cli/LoanMaker.h"
#include "tests/cli/ScreensOfALoan.h"

namespace qv::testing {
namespace {

// --- What the command line wrote ---

std::vector<std::string> loanWords(const char* command, const LoanTexts& loan,
                                   std::initializer_list<const char*> options) {
  std::vector<std::string> words{command};
  for (const char* option : options) words.emplace_back(option);
  if (loan.payment) words.push_back("--payment=" + *loan.payment);
  // After "--" a number such as -.5 cannot pass for an option.
  words.insert(words.end(), {"--", loan.amount, loan.rate, loan.months});
  return words;
}

// A mask field as CSV shows it: no padding, the sign in front, the
// overflow form's "%" gone.
std::string plainField(std::string field) {
  if (!field.empty() && field[0] == '%') {
    field.erase(0, 1);
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
  }
  const bool negative = !field.empty() && field.back() == '-';
  field.erase(field.find_last_not_of(" -") + 1);
  field.erase(0, field.find_first_not_of(' '));
  return negative ? "-" + field : field;
}

// A text row (one line, or two from month 1000 on) as CSV fields.
std::vector<std::vector<std::string>> csvOfTextRows(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string month = lines[i].substr(0, 5);
    std::string money = lines[i].size() > 5 ? lines[i].substr(5) : "";
    if (lines[i].size() <= 6 && i + 1 < lines.size() && lines[i + 1].rfind("     ", 0) == 0) {
      month = lines[i];
      money = lines[++i].substr(5);
    }
    month.erase(0, month.find_first_not_of(' '));
    month.erase(month.find_last_not_of(' ') + 1);
    money += std::string(40, ' ');
    std::vector<std::string> row{month};
    std::size_t at = 0;
    for (int field = 0; field < 3; ++field) {
      const std::size_t width = money[at] == '%' ? money.find(' ', at) + 1 - at : 12;
      row.push_back(plainField(money.substr(at, width)));
      at += width;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string joinCsv(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

std::string jsonForm(const std::string& plain) {
  if (plain.rfind("-.", 0) == 0) return "-0" + plain.substr(1);
  if (!plain.empty() && plain[0] == '.') return "0" + plain;
  return plain;
}

// The number at the end of a screen line (after its label), as the command
// line writes it.
std::string totalValue(const std::string& line) { return line.substr(line.find_last_of(' ') + 1); }

struct Expected {
  Shown shown;
  std::vector<std::vector<std::string>> rows;  // CSV fields of every row
};

// Compares one loan's `payment` and `schedule` outputs with the screens; gives
// the rows for the batch comparison.
void compareSingleLoan(const LoanTexts& loan, const Shown& shown, Expected& expected) {
  const std::string what = describe(loan);
  const CommandResult text = runCommand(loanWords("schedule", loan, {}));
  LoanTexts withoutOverride = loan;
  withoutOverride.payment.reset();
  const CommandResult payment = runCommand(loanWords("payment", withoutOverride, {}));
  if (shown.kind == Kind::AmountBelowOne || shown.kind == Kind::AmountTooLarge) {
    EXPECT_EQ(text.status, 1) << what;
    EXPECT_EQ(payment.status, 1) << what;
    EXPECT_EQ(text.output, "") << what;
    const char* reason =
        shown.kind == Kind::AmountBelowOne ? "whole part is 0" : "SORRY I JUST CAN'T";
    EXPECT_NE(text.error.find(reason), std::string::npos) << what << ": " << text.error;
    return;
  }

  // The payment screen's figure, when the entry got that far.
  const std::string paymentLabel = "THE MONTHLY PAYMENT IS  $ ";
  if (shown.paymentLine.rfind(paymentLabel, 0) == 0) {
    EXPECT_EQ(payment.status, 0) << what;
    EXPECT_EQ(payment.output, totalValue(shown.paymentLine) + "\n") << what;
  }

  const std::vector<std::string> lines = linesOf(text.output);
  std::size_t headingEnd = 0;
  while (headingEnd < lines.size() && lines[headingEnd] != HeadingRow) ++headingEnd;
  std::vector<std::string> rowLines;
  std::size_t i = headingEnd + 1;
  for (; i < lines.size() && !lines[i].empty(); ++i) rowLines.push_back(lines[i]);

  if (!shown.heading.empty()) {
    ASSERT_LT(headingEnd, lines.size()) << what;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + headingEnd + 1),
              shown.heading)
        << what;
  }
  // Every block of rows the screens showed, in order.
  std::size_t from = 0;
  for (const auto& block : shown.blocks) {
    auto found = std::search(rowLines.begin() + from, rowLines.end(), block.begin(), block.end());
    ASSERT_NE(found, rowLines.end())
        << what << ": rows the screens showed are missing, from " << block.front();
    if (shown.everyRowSeen) {
      EXPECT_EQ(found - rowLines.begin(), static_cast<long>(from)) << what;
    }
    from = static_cast<std::size_t>(found - rowLines.begin()) + block.size();
  }
  EXPECT_EQ(from, rowLines.size()) << what << ": the last row differs";

  if (shown.kind == Kind::Stopped) {
    EXPECT_EQ(text.status, 1) << what;
    EXPECT_EQ(payment.status, shown.paymentLine.empty() ? 1 : 0) << what;
    EXPECT_EQ(text.error.rfind("quorvandelite: " + shown.errorText + ": ", 0), 0u)
        << what << ": " << text.error << " vs " << shown.errorText;
  } else {
    EXPECT_EQ(text.status, 0) << what << text.error;
    ASSERT_EQ(i + 5, lines.size()) << what;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + i + 1, lines.end()), shown.totals) << what;
  }

  // The CSV and JSON rows have the same digits as the text rows.
  expected.rows = csvOfTextRows(rowLines);
  const CommandResult csv = runCommand(loanWords("schedule", loan, {"--format", "csv"}));
  const CommandResult json = runCommand(loanWords("schedule", loan, {"--format", "json"}));
  if (shown.kind == Kind::Stopped && shown.heading.empty()) {
    // Stopped before the schedule: no figures at all.
    EXPECT_EQ(csv.output + json.output, "") << what;
    EXPECT_EQ(csv.status + json.status, 2) << what;
    return;
  }
  const std::vector<std::string> csvLines = linesOf(csv.output);
  ASSERT_FALSE(csvLines.empty()) << what;
  EXPECT_EQ(csvLines[0], "month,balance,interest,interest_to_date");
  ASSERT_EQ(csvLines.size(), expected.rows.size() + 1) << what;
  for (std::size_t r = 0; r < expected.rows.size(); ++r)
    EXPECT_EQ(csvLines[r + 1], joinCsv(expected.rows[r])) << what;

  std::vector<JsonNumber> numbers;
  ASSERT_TRUE(JsonLexemes::read(json.output, numbers)) << what << json.output;
  std::vector<std::string> rowNumbers, totalNumbers;
  for (const JsonNumber& n : numbers) {
    if (n.key == "month" || n.key == "balance" || n.key == "interest" ||
        n.key == "interest_to_date")
      rowNumbers.push_back(n.text);
    else if (n.key != "amount" && n.key != "rate" && n.key != "months" && n.key != "payment" &&
             n.key.rfind("error", 0) != 0)
      totalNumbers.push_back(n.text);
  }
  std::vector<std::string> expectedRowNumbers;
  for (const auto& row : expected.rows)
    for (const std::string& field : row) expectedRowNumbers.push_back(jsonForm(field));
  EXPECT_EQ(rowNumbers, expectedRowNumbers) << what;
  if (shown.kind == Kind::Figures) {
    std::vector<std::string> expectedTotals;
    for (const std::string& line : shown.totals)
      expectedTotals.push_back(jsonForm(totalValue(line)));
    EXPECT_EQ(totalNumbers, expectedTotals) << what;
  }
}

// The cases every reader of the screens knows, then random ones.
const std::pair<LoanTexts, int> KnownLoans[] = {
    {{"10000", "10", "12", {}}, 12},
    {{"100000", "6", "360", {}}, 360},
    {{"10000", "11", "120", {}}, 120},
    {{"1", "1", "1", {}}, 1},
    {{"-2500.75", "-8", "12", {}}, 12},
    {{"1000", "12", "12", "100"}, 12},
    {{"1000", "12", "12", "500"}, 12},
    {{"1000", "12", "3", "0"}, 3},
    {{"1000", "5", "-12", {}}, -12},
    {{"10000", "9.5", "12", {}}, 12},
    {{"100", "8", "12", {}}, 12},
    {{"10000", "10", "36", {}}, 36},
    {{"10000", "1", "32767", {}}, 32767},
    {{"99999999", ".01", "32767", "3000"}, 32767},
    {{"100000", "6", "1003", "500.25"}, 1003},
    {{"10000", "100", "9000", {}}, 9000},
    {{"10000", "10", "0.5", {}}, 0},
    {{"10000", "10", "12.5", {}}, 12},
    {{"10000", "10", "13.5", {}}, 14},
    {{"10000", "0", "12", {}}, 12},
    {{"10000", "10", "40000", {}}, 40000},
    {{"0.4", "10", "12", {}}, 12},
    {{"100000000", "10", "12", {}}, 12},
    {{"99999999.9", "10", "12", {}}, 12},
    {{"1000", "1E6", "150", "0"}, 150},
    {{"1000", "10", "12", "99E305"}, 12},
    {{"99999999", "1E6", "105", "0"}, 105},
    {{"1000", "10", "24", "-99E305"}, 24},
    {{"1000", "10", "12", "1000.004"}, 12},
};

TEST(CommandLineMatchesScreens, RandomLoansGiveTheSameFiguresAndErrors) {
  LoanMaker maker(20261223);
  std::vector<LoanTexts> loans;
  std::vector<Expected> expected;
  std::string file = "amount,rate,months,payment\n";
  constexpr int RandomLoans = QUORVANDELITE_SANITIZED ? 500 : 2300;
  constexpr int Known = sizeof KnownLoans / sizeof KnownLoans[0];
  for (int n = 0; n < Known + RandomLoans; ++n) {
    auto [loan, months] = n < Known ? KnownLoans[n] : maker.next();
    // The longest schedules are slow on the screens; a few are enough.
    if (months >= 1000 && std::count_if(loans.begin(), loans.end(), [](const LoanTexts& l) {
                            return l.months.size() >= 4 && l.months[0] != '-';
                          }) >= 6)
      continue;
    Expected e;
    e.shown = runOnScreens(loan, months);
    compareSingleLoan(loan, e.shown, e);
    if (::testing::Test::HasFatalFailure()) return;
    file += describe(loan) + "\n";
    loans.push_back(loan);
    expected.push_back(std::move(e));
  }

  // The loans reach every kind of outcome, also a stop within the schedule
  // and schedules where the screens scroll.
  std::map<Kind, int> kinds;
  int stopsInSchedule = 0, scrolled = 0;
  for (const Expected& e : expected) {
    ++kinds[e.shown.kind];
    if (e.shown.kind == Kind::Stopped && !e.shown.heading.empty()) ++stopsInSchedule;
    if (!e.shown.everyRowSeen) ++scrolled;
  }
  std::printf("loans: %zu: %d figures, %d stopped (%d in the schedule), %d refused; %d scrolled\n",
              expected.size(), kinds[Kind::Figures], kinds[Kind::Stopped], stopsInSchedule,
              kinds[Kind::AmountBelowOne] + kinds[Kind::AmountTooLarge], scrolled);
  EXPECT_GT(kinds[Kind::Figures], static_cast<int>(expected.size()) / 2);
  EXPECT_GT(kinds[Kind::AmountBelowOne], 0);
  EXPECT_GT(kinds[Kind::AmountTooLarge], 0);
  EXPECT_GT(stopsInSchedule, 0);
  EXPECT_GT(kinds[Kind::Stopped], stopsInSchedule);
  EXPECT_GT(scrolled, 0);

  // The same loans through `batch`, one record per loan, the line numbers
  // those of the file (the header is line 1).
  const CommandResult totals = runCommand({"batch"}, file);
  const std::vector<std::string> records = linesOf(totals.output);
  ASSERT_EQ(records.size(), loans.size() + 1);
  for (std::size_t k = 0; k < loans.size(); ++k) {
    const Shown& shown = expected[k].shown;
    const std::string line = std::to_string(k + 2);
    const std::string& record = records[k + 1];
    const std::string what = describe(loans[k]) + " -> " + record;
    ASSERT_EQ(record.rfind(line + ",", 0), 0u) << what;
    if (shown.kind == Kind::Figures) {
      std::vector<std::string> fields{line};
      // " $   " amount "FOR" months "MONTHS AT" rate "PERCENT"
      const std::string& summary = shown.heading[0];
      auto between = [&](const std::string& before, const std::string& after) {
        const std::size_t from = summary.find(before) + before.size();
        std::string value = summary.substr(from, summary.find(after, from) - from);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
      };
      fields.insert(fields.end(),
                    {between("$", "FOR"), between("AT", "PERCENT"), between("FOR", "MONTHS AT")});
      fields.push_back(shown.heading.size() == 4 ? totalValue(shown.heading[1]) : "0");
      fields.push_back(totalValue(shown.totals[0]));
      fields.push_back(totalValue(shown.totals[1]));
      fields.push_back(totalValue(shown.totals[3]));
      EXPECT_EQ(record, joinCsv(fields) + ",") << what;
    } else if (shown.kind == Kind::Stopped) {
      EXPECT_NE(record.find(shown.errorText + ": "), std::string::npos) << what;
    } else {
      EXPECT_EQ(record.back() != ',', true) << what;
    }
  }
  EXPECT_EQ(totals.status, 1);  // some loans fail

  const CommandResult rows = runCommand({"batch", "--schedule"}, file);
  std::map<std::string, std::vector<std::string>> rowsByLine;
  for (const std::string& record : linesOf(rows.output))
    rowsByLine[record.substr(0, record.find(','))].push_back(record.substr(record.find(',') + 1));
  for (std::size_t k = 0; k < loans.size(); ++k) {
    std::vector<std::string> wanted;
    for (const auto& row : expected[k].rows) wanted.push_back(joinCsv(row) + ",");
    std::vector<std::string> got = rowsByLine[std::to_string(k + 2)];
    if (expected[k].shown.kind != Kind::Figures) {
      ASSERT_FALSE(got.empty()) << describe(loans[k]);
      got.pop_back();  // the error record after the rows
    }
    EXPECT_EQ(got, wanted) << describe(loans[k]);
  }
}

}  // namespace
}  // namespace qv::testing
