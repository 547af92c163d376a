#pragma once
// The records of `batch` in input order, a loan's totals worked out with a
// few other loans' (LoanFigures::runToTheEndTogether, their months
// interleaved): a record waits until its group is full or the input ends,
// and nothing waits for more than one group.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/LoanRules.h"
#include "cli/BatchRecords.h"
#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"

namespace qv {

class BatchQueue {
 public:
  // `together`: the records are totals alone, and their loans may be worked
  // out in groups; otherwise each record is written as it comes.
  BatchQueue(const BatchRecords& records, bool together);

  // A line that never became a loan.
  void problem(OutputBuffer& out, std::int64_t line, std::string_view message);
  // A loan read from a line.
  void loan(OutputBuffer& out, std::int64_t line, const TypedLoan& typed);
  // The records still waiting, written (up to a failed write).
  void flush(OutputBuffer& out);

  // The lines whose records tell of a failure, among those written.
  std::int64_t failedLines() const { return failedLines_; }

 private:
  // Loans side by side in a group, and room for the problems between them.
  static constexpr std::size_t GroupLoans = 4 * MonthsAheadTogether;
  static constexpr std::size_t GroupRecords = 4 * GroupLoans;

  struct Waiting {
    std::int64_t line = 0;
    LoanFigures* loan = nullptr;  // none: a problem, with `message`
    std::string message;
  };
  const BatchRecords& records_;
  bool together_;
  std::array<LoanFigures, GroupLoans> loans_;
  std::array<Waiting, GroupRecords> waiting_;
  std::size_t waitingCount_ = 0;
  std::size_t loanCount_ = 0;
  std::int64_t failedLines_ = 0;
};

}  // namespace qv
