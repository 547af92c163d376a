/*
 * Collects loans and problems in one waiting list, so that loans can be computed as a group and
 * still be written in input order. A full array triggers flush(), and the caller must call it once
 * more at the end for what still waits.
 */
#include "cli/BatchQueue.h"

#include <span>

namespace qv {

BatchQueue::BatchQueue(const BatchRecords& records, bool together)
    : records_(records), together_(together) {}

void BatchQueue::problem(OutputBuffer& out, std::int64_t line, std::string_view message) {
  if (!together_) {
    records_.problem(out, line, message);
    ++failedLines_;
    out.endRecord();
    return;
  }
  Waiting& record = waiting_[waitingCount_++];
  record.line = line;
  record.loan = nullptr;
  record.message.assign(message);
  if (waitingCount_ == waiting_.size()) flush(out);
}

void BatchQueue::loan(OutputBuffer& out, std::int64_t line, const TypedLoan& typed) {
  // When records are not grouped, `loanCount_` stays 0 and the first slot serves every loan.
  LoanFigures& figures = loans_[loanCount_];
  figures.enter(typed);
  if (!together_) {
    records_.loan(out, line, figures);
    // The outcome after the last row: the schedule too may stop.
    if (figures.outcome() != LoanOutcome::Figures) ++failedLines_;
    out.endRecord();
    return;
  }
  ++loanCount_;
  Waiting& record = waiting_[waitingCount_++];
  record.line = line;
  record.loan = &figures;
  // Either array may fill first: many problems between few loans fill `waiting_` while the group
  // is still short.
  if (loanCount_ == loans_.size() || waitingCount_ == waiting_.size()) flush(out);
}

void BatchQueue::flush(OutputBuffer& out) {
  std::array<LoanFigures*, GroupLoans> group{};
  for (std::size_t k = 0; k < loanCount_; ++k) group[k] = &loans_[k];
  LoanFigures::runToTheEndTogether(std::span(group.data(), loanCount_));
  const std::size_t count = waitingCount_;
  // Emptied before the writing, so records left over after a failed write are dropped, neither
  // written again nor counted as failed.
  waitingCount_ = loanCount_ = 0;
  for (std::size_t k = 0; k < count && !out.failed(); ++k) {
    const Waiting& record = waiting_[k];
    if (record.loan == nullptr) {
      records_.problem(out, record.line, record.message);
      ++failedLines_;
    } else {
      records_.loan(out, record.line, *record.loan);
      if (record.loan->outcome() != LoanOutcome::Figures) ++failedLines_;
    }
    out.endRecord();
  }
}

}  // namespace qv
