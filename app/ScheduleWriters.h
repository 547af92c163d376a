#pragma once
// One loan's schedule in the three formats of the `schedule` command, and the
// pieces that `batch` shares with it. Each writes into an output buffer as the
// rows come from the engine: nothing is held for the whole table.
#include <array>
#include <cstdint>
#include <string>

#include "app/LoanFigures.h"
#include "app/OutputBuffer.h"
#include "app/ScreenLines.h"

namespace qv {

// --- text: the lines the screens show for menu choice 1, with no waits ---

// The schedule's heading: the summary line, the payment line when the screen
// shows one, and the two heading rows.
void appendTextHeading(std::string& out, ScreenLines& lines, const LoanSummary& summary);
void appendTextRow(std::string& out, ScreenLines& lines, const ScheduleRow& row);
// The totals report without its "PRESS ANY KEY" prompt, after its empty line.
void appendTextTotals(std::string& out, ScreenLines& lines, const LoanTotals& totals);

// --- csv ---

// month,balance,interest,interest_to_date
void appendCsvRow(std::string& out, const ScheduleRow& row);
// The records of `batch --schedule` for one loan: the input line number,
// the same fields and ",\n", each record built in place and appended once.
class CsvScheduleRecords {
 public:
  explicit CsvScheduleRecords(std::int64_t line);
  void append(OutputBuffer& out, const ScheduleRowView& row) const;

 private:
  // The line number and its comma, written once for all of the loan's rows.
  static constexpr std::size_t PrefixCapacity = 32;
  std::array<char, PrefixCapacity> prefix_{};
  std::size_t prefixSize_ = 0;
};

// --- json ---

// "amount":...,"rate":...,"months":...
void appendJsonLoan(std::string& out, const LoanSummary& summary);
// {"month":1,"balance":9204.17,"interest":83.33,"interest_to_date":83.33}
void appendJsonRow(std::string& out, const ScheduleRow& row);
// {"last_payment":...,"total_payments":...,"monthly_payment":...,"total_interest":...}
void appendJsonTotals(std::string& out, const LoanTotals& totals);
// {"text":"Error 11  at pgm-ctr: 1628","error":11,"location":1628,"reason":"..."},
// or {"reason":"..."} for a refusal.
void appendJsonProblem(std::string& out, const LoanFigures& loan);

}  // namespace qv
