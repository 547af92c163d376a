#pragma once
// The records of one output form of `batch`, written as the loans come:
// nothing is held for more than one loan.
#include <cstdint>
#include <memory>
#include <string_view>

#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"

namespace qv {

class BatchRecords {
 public:
  virtual ~BatchRecords() = default;
  // What comes before the first record (the CSV header); not for a shard.
  virtual void header(OutputBuffer& out) const = 0;
  // A line that never became a loan.
  virtual void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const = 0;
  // A loan: its figures (and rows), or as far as it got and its error.
  virtual void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const = 0;
};

// CSV: a record per loan (its totals), or with `schedule` a record per month.
std::unique_ptr<BatchRecords> makeCsvBatchRecords(bool schedule);
// JSON Lines: an object per loan, with its rows when `schedule`.
std::unique_ptr<BatchRecords> makeJsonlBatchRecords(bool schedule);

}  // namespace qv
