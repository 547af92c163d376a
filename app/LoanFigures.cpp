/*
 * Every loan entered here ends as Stopped, so no schedule row follows and the totals are a default
 * LoanTotals.
 */
#include "app/LoanFigures.h"

namespace qv {

struct LoanFigures::Engine {};

LoanFigures::LoanFigures() : engine_(new Engine) {}
LoanFigures::~LoanFigures() { delete engine_; }

LoanOutcome LoanFigures::enter(const TypedLoan&) {
  outcome_ = LoanOutcome::Stopped;
  return outcome_;
}

bool LoanFigures::nextRow(ScheduleRow&) { return false; }

LoanTotals LoanFigures::totals() { return {}; }

}  // namespace qv
