/*
 * Pulls schedule rows from one loan after another into a single reused chunk. Where it stands is
 * kept between calls, so a chunk that fills mid-loan is followed by that loan's next row. Each
 * call overwrites the last chunk, which must be used up first.
 */
#include "python/ScheduleTextRows.h"

#include <charconv>

namespace qv::python {

bool ScheduleTextRows::next() {
  chunk_.rows.clear();
  chunk_.chars.clear();
  while (chunk_.rows.size() < ChunkRows) {
    if (!inLoan_ && !enterNextLoan()) break;
    if (!loan_.nextRow(figures_)) {
      inLoan_ = false;
      continue;
    }
    addRow(figures_);
  }
  return !chunk_.rows.empty();
}

bool ScheduleTextRows::enterNextLoan() {
  while (nextLoan_ < loans_.count) {
    // Advanced before the entry is tried, so a rejected loan is passed over, not retried.
    const std::size_t row = nextLoan_++;
    if (entry_.enter(row, loan_)) {
      place_ = static_cast<std::int64_t>(row);
      inLoan_ = true;
      return true;
    }
  }
  return false;
}

void ScheduleTextRows::addRow(const ScheduleRowFigures& figures) {
  ScheduleTextRow& row = chunk_.rows.emplace_back();
  row.loan = place_;
  row.inCents = figures.inCents;
  std::array<char, FigureText::Capacity + 16> room;
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    const RowField& field = RowFields[i];
    if (figures.inCents) {
      row.wholes[i] = figures.*field.whole;
      continue;
    }
    const char* end = writePlainRowText(room.data(), field, figures.texts);
    if (field.form == FieldForm::Masked) {
      // Offsets, because chars may move as it grows: after 10 characters, a 6-character text gets
      // 10 and 16.
      row.textStarts[i] = static_cast<std::uint32_t>(chunk_.chars.size());
      chunk_.chars.append(room.data(), static_cast<std::size_t>(end - room.data()));
      row.textEnds[i] = static_cast<std::uint32_t>(chunk_.chars.size());
    } else {
      // Parsed back from its text, since the frame reads this field from wholes whether or not the
      // row is in cents.
      std::from_chars(room.data(), end, row.wholes[i]);
    }
  }
}

}  // namespace qv::python
