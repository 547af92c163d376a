#pragma once
// The rows of a frame's schedules for their texts, a chunk at a time into
// room that is reused: each row's loan, and its fields as whole numbers
// (the month; the money in whole cents, where the row is in cents) or,
// where the row is not, the money's plain texts. The Python side makes its
// strings straight from a chunk while the next waits, so that no column of
// all the texts is ever made. Nothing here touches Python.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/LoanFigures.h"
#include "cli/RecordFields.h"
#include "python/LoanFrames.h"

namespace qv::python {

// A row of a chunk, its fields in the order of RowFields.
struct ScheduleTextRow {
  std::int64_t loan = 0;  // the loan's place among the loans
  bool inCents = false;
  // A field's whole number: the month's, and where the row is in cents a
  // money field's cents.
  std::array<std::uint64_t, RowFields.size()> wholes{};
  // Where the row is not in cents: a money field's plain text in the
  // chunk's chars, from its start to its end.
  std::array<std::uint32_t, RowFields.size()> textStarts{};
  std::array<std::uint32_t, RowFields.size()> textEnds{};
};

struct ScheduleTextChunk {
  std::vector<ScheduleTextRow> rows;
  std::string chars;

  std::string_view text(const ScheduleTextRow& row, std::size_t field) const {
    return std::string_view{chars}.substr(row.textStarts[field],
                                          row.textEnds[field] - row.textStarts[field]);
  }
};

// The loans' schedules one after another, a loan that stops ending with
// the last row before its stop and a loan without figures giving none, as
// scheduleFrame has them; a chunk may end within a loan's schedule.
class ScheduleTextRows {
 public:
  static constexpr std::size_t ChunkRows = 4096;

  explicit ScheduleTextRows(const LoanColumns& loans) : loans_(loans), entry_(loans) {
    chunk_.rows.reserve(ChunkRows);
  }

  // The next rows (at most ChunkRows) in chunk(); false, with none, once
  // the loans are done.
  bool next();
  const ScheduleTextChunk& chunk() const { return chunk_; }

 private:
  // The next loan with figures entered; false when none is left.
  bool enterNextLoan();
  void addRow(const ScheduleRowFigures& figures);

  const LoanColumns& loans_;
  FrameLoanEntry entry_;
  std::size_t nextLoan_ = 0;
  std::int64_t place_ = 0;  // the place of the loan in `loan_`
  bool inLoan_ = false;
  LoanFigures loan_;
  ScheduleRowFigures figures_;
  ScheduleTextChunk chunk_;
};

}  // namespace qv::python
