#pragma once
// A frame of loans worked out column by column for the Python module: the
// loans read from their columns as a batch reads its lines' fields, then
// each loan's totals (the engine's values, or the texts the CSV form
// prints), or its schedule's rows (values; their texts: ScheduleTextRows),
// written into columns, with no Python object made on the way, so that the
// work runs without the interpreter's lock. Every column is named as the
// records name its field.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LoanFigures.h"
#include "python/ColumnMemory.h"

namespace qv::python {

// A column of the loans as the frame holds it: numbers, or texts (taken out
// of their Python objects before the work starts). A missing value (NaN, None)
// is an empty field: no payment, or a field the batch would call empty.
struct LoanColumn {
  enum class Kind : std::uint8_t { Absent, Doubles, Integers, Texts };
  Kind kind = Kind::Absent;
  const double* doubles = nullptr;
  const std::int64_t* integers = nullptr;
  std::vector<std::string> texts;
  std::vector<std::uint8_t> missing;  // for Texts: 1 where the value is missing
};

// The loans' columns in the order of the batch input's fields
// (amount, rate, months, payment: LoanColumnNames), `count` loans each.
struct LoanColumns {
  std::size_t count = 0;
  std::vector<LoanColumn> columns;  // one for each of LoanColumnNames
};
const std::vector<std::string_view>& loanColumnNames();

// Texts one after another, where each ends, and which are missing.
struct TextColumn {
  std::string chars;
  std::vector<std::uint64_t> ends;
  std::vector<std::uint8_t> missing;

  void add(std::string_view text) {
    chars.append(text);
    ends.push_back(chars.size());
    missing.push_back(0);
  }
  void addMissing() {
    ends.push_back(chars.size());
    missing.push_back(1);
  }
};

// A column of the result under its field's name: one of the three kinds.
struct FrameColumn {
  enum class Kind : std::uint8_t { Doubles, Integers, Texts };
  std::string_view name;
  Kind kind = Kind::Doubles;
  ColumnValues<double> doubles;         // NaN where missing
  ColumnValues<std::int64_t> integers;  // with `missing`
  std::vector<std::uint8_t> missing;    // for nullable Integers: 1 where missing
  // Integers that some row may lack: a masked column even where no row
  // does (or there are no rows), so a frame's column types never depend on
  // its rows.
  bool nullable = false;
  TextColumn texts;
};

struct Frame {
  std::vector<FrameColumn> columns;
};

// One row a loan: the payment and the totals (as the CSV form prints them
// with `texts`, otherwise those figures as the nearest doubles), and for a
// loan without them, the stop's error and location and the batch's message.
Frame totalsFrame(const LoanColumns& loans, bool texts);

// One row a month of every loan, the loan's place among the loans first
// (LoanPlaceColumn), then the row's fields as the engine's values (the
// month a whole number); the rows of a loan that stops end with the last
// row before the stop, as the batch's records do. (The texts are made
// elsewhere, a chunk of rows at a time: ScheduleTextRows.)
inline constexpr std::string_view LoanPlaceColumn = "loan";
Frame scheduleFrame(const LoanColumns& loans);

// The schedule's loans, its values' and its texts' alike: the loans of the
// frame's rows entered one after another (false where a row's fields are
// wrong or its loan has no figures), read by one reader that keeps what it
// has read; and the most rows the loans can have (0 where their months are
// texts).
class FrameLoanEntry {
 public:
  explicit FrameLoanEntry(const LoanColumns& loans);
  ~FrameLoanEntry();
  FrameLoanEntry(const FrameLoanEntry&) = delete;
  FrameLoanEntry& operator=(const FrameLoanEntry&) = delete;

  bool enter(std::size_t row, LoanFigures& loan);

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
};
std::size_t mostScheduleRows(const LoanColumns& loans);

// The engine's text of a schedule's value through the money mask, in its
// plain form, as the command line prints it.
std::string plainMoneyText(double value);

}  // namespace qv::python
