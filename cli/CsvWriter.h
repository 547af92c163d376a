#pragma once
// The CSV form: `schedule --format csv` and the records of `batch`.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"
#include "cli/RecordFields.h"

namespace qv {

// The table of one loan: "month,balance,interest,interest_to_date" and a
// record per month.
void writeCsvSchedule(OutputBuffer& out, LoanFigures& loan);

// The most a row's fields take: four figures and their commas.
constexpr std::size_t CsvRowRoom = RowFields.size() * (FigureText::Capacity + 1);

// "month,balance,interest,interest_to_date" of a row at `at`, which has
// CsvRowRoom characters; returns the end. The second form also notes where
// each field ends, for a reader that cuts the row without searching it.
using CsvFieldEnds = std::array<char*, RowFields.size()>;
char* writeCsvRowFields(char* at, const ScheduleRowFigures& row);
char* writeCsvRowFields(char* at, const ScheduleRowFigures& row, CsvFieldEnds& ends);

// A field as it is, or in double quotes (quotes doubled) when it holds a
// comma, a quote or a line end.
void appendCsvField(std::string& out, std::string_view text);

// The records of `batch --schedule` for one loan: the input line number,
// the row's fields and an empty error field, each record built in place in
// the output buffer (which pays against building it by appends: 1.36-1.65x
// on a long batch).
class CsvRowRecords {
 public:
  explicit CsvRowRecords(std::int64_t line);
  void append(OutputBuffer& out, const ScheduleRowFigures& row) const;

 private:
  // The line number and its comma, written once for all of the loan's rows.
  static constexpr std::size_t PrefixCapacity = 32;
  std::array<char, PrefixCapacity> prefix_{};
  std::size_t prefixSize_ = 0;
};

}  // namespace qv
