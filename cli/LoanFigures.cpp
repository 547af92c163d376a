#include "cli/LoanFigures.h"

#include "calculator/LoanRules.h"

namespace qv {

// The calculator's variables and fault state for one loan at a time, and
// where its schedule stands.
struct LoanFigures::Engine {
  CalculatorState state;
  ArithmeticFaults faults;
  MaskState mask;
  // The last row's texts, written over for each row.
  MonthRowTexts rowTexts;
  bool scheduleStarted = false;
  bool scheduleDone = false;
  // A stop raised after a row's texts were made: the row is handed out
  // first, as the screen prints it before that statement's check.
  std::optional<RuntimeError> stopAfterRow;
};

LoanFigures::LoanFigures() : engine_(std::make_unique<Engine>()) {}
LoanFigures::~LoanFigures() = default;

LoanOutcome LoanFigures::stopWith(const RuntimeError& error) {
  stop_ = {error, engine_->state.month};
  outcome_ = LoanOutcome::Stopped;
  return outcome_;
}

// The rules in the order of the screens: the entry screen (with its summary
// line and payment line), the menu's top, the override and the menu's top
// again, then the schedule's heading.
LoanOutcome LoanFigures::enter(const TypedLoan& typed) {
  Engine& e = *engine_;
  e.state = CalculatorState{};
  e.faults.reset();
  e.scheduleStarted = false;
  e.scheduleDone = false;
  e.stopAfterRow.reset();
  summary_ = LoanSummary{};
  stop_ = LoanStop{};
  summaryShown_ = false;
  paymentShown_ = false;
  outcome_ = LoanOutcome::Figures;
  try {
    switch (enterAmount(e.state, e.faults, typed.amount)) {
      case AmountVerdict::Accepted: break;
      case AmountVerdict::Zero: return outcome_ = LoanOutcome::AmountBelowOne;
      case AmountVerdict::TooLarge: return outcome_ = LoanOutcome::AmountTooLarge;
    }
    enterRate(e.state, e.faults, typed.rate);
    enterMonths(e.state, e.faults, typed.months);
    deriveMonthlyRate(e.state, e.faults);
    const SummaryFigures entered = summaryFigures(e.state);
    summary_.amount.assign(figureText(entered.principal));
    summary_.months.assign(figureText(entered.months));
    summary_.rate.assign(figureText(entered.annualRatePercent));
    summaryShown_ = true;

    computePayment(e.state, e.faults);
    summary_.payment.assign(figureText(paymentFigure(e.state)));
    paymentShown_ = true;
    savePayment(e.state, e.faults);
    if (typed.payment) {
      storePaymentOverride(e.state, e.faults, *typed.payment);
      savePayment(e.state, e.faults);
    }
    summary_.paymentLineShown = hasSavedPayment(e.state, e.faults);
    summary_.payment.assign(figureText(summaryFigures(e.state).savedPayment));
  } catch (const RuntimeErrorRaised& raised) {
    return stopWith(raised.error);
  }
  return outcome_;
}

bool LoanFigures::advance(bool withTexts) {
  Engine& e = *engine_;
  if (outcome_ != LoanOutcome::Figures || e.scheduleDone) return false;
  if (e.stopAfterRow) {
    stopWith(*e.stopAfterRow);
    return false;
  }
  try {
    const bool anotherMonth =
        e.scheduleStarted ? nextMonth(e.state) : startSchedule(e.state, e.faults);
    e.scheduleStarted = true;
    if (!anotherMonth) {
      e.scheduleDone = true;
      return false;
    }
    stepMonth(e.state, e.faults);
    storeShownValues(e.state, e.faults);
    if (withTexts) writeMonthRowTexts(e.state, e.mask, e.rowTexts);
  } catch (const RuntimeErrorRaised& raised) {
    stopWith(raised.error);
    return false;
  }
  try {
    endScheduleIfPaid(e.state, e.faults);
  } catch (const RuntimeErrorRaised& raised) {
    e.stopAfterRow = raised.error;
  }
  return true;
}

bool LoanFigures::nextRow(ScheduleRowView& row) {
  if (!advance(true)) return false;
  const MonthRowTexts& texts = engine_->rowTexts;
  row = {&texts.month, &texts.money[0], &texts.money[1], &texts.money[2]};
  return true;
}

LoanTotals LoanFigures::totalsAtEnd() {
  if (outcome_ != LoanOutcome::Figures) return {};
  while (advance(false)) {
  }
  if (outcome_ != LoanOutcome::Figures) return {};
  return totals();
}

LoanTotals LoanFigures::totals() {
  LoanTotals totals;
  try {
    const TotalsFigures figures = totalsFigures(engine_->state);
    totals.lastPayment.assign(figureText(figures.lastPayment));
    totals.totalPayments.assign(figureText(figures.totalPayments));
    totals.monthlyPayment.assign(figureText(figures.monthlyPayment));
    totals.totalInterest.assign(figureText(figures.totalInterest));
  } catch (const RuntimeErrorRaised& raised) {
    stopWith(raised.error);
  }
  return totals;
}

}  // namespace qv
