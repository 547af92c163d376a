#include "cli/LoanFigures.h"

#include <algorithm>
#include <vector>

#include "calculator/LoanRules.h"
#include "cli/FigureForms.h"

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
  // The last month's shown values are still to be stored: a row handed out
  // in cents needs none, and only the last month's are ever read again.
  bool shownValuesPending = false;
  // Months run ahead in whole cents, handed out one by one.
  std::array<MonthInCents, 64> ahead;
  std::size_t aheadCount = 0;
  std::size_t aheadNext = 0;
  std::size_t aheadWhole = 0;  // the first months ahead that were run in whole cents
  // The month and cents of the last row of the general rules, and where a
  // row's shown values are made for its values (kept, not made anew each row).
  MonthInCents rowCents{};
  CalculatorState shownRow;
  ArithmeticFaults shownRowFaults;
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
  e.shownValuesPending = false;
  e.aheadCount = e.aheadNext = e.aheadWhole = 0;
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

namespace {

// The row in cents, when the plain forms of its money need no texts, each
// value taken by PlainCents. `Month` is the calculator's state or a month run
// ahead, which name the month and its money alike.
template <bool (*PlainCents)(double, std::uint64_t&), typename Month>
bool rowInCents(const Month& month, ScheduleRowFigures& row) {
  row.month = month.month;
  return PlainCents(month.balanceCents, row.balanceCents) &&
         PlainCents(month.monthInterestCents, row.interestCents) &&
         PlainCents(month.interestToDateCents, row.interestToDateCents);
}

// The shown values that the rules store for a month's cents, as the screen
// stores them before it prints the month's row, in `shown`.
void storeShownValuesOf(const MonthInCents& month, CalculatorState& shown,
                        ArithmeticFaults& faults) {
  shown.month = month.month;
  shown.balanceCents = month.balanceCents;
  shown.monthInterestCents = month.monthInterestCents;
  shown.interestToDateCents = month.interestToDateCents;
  storeShownValues(shown, faults);
}

}  // namespace

bool LoanFigures::advance(RowForm form, ScheduleRowFigures* row) {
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
    e.rowCents = {e.state.month, e.state.balanceCents, e.state.monthInterestCents,
                  e.state.interestToDateCents};
    if (form == RowForm::CentsWherePossible && rowInCents<plainCentsOf>(e.state, *row)) {
      row->inCents = true;
      e.shownValuesPending = true;
    } else {
      storeShownValues(e.state, e.faults);
      e.shownValuesPending = false;
      if (form != RowForm::None) {
        writeMonthRowTexts(e.state, e.mask, e.rowTexts);
        if (row != nullptr) row->inCents = false;
      }
    }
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

ScheduleRowView LoanFigures::rowTexts() const {
  const MonthRowTexts& texts = engine_->rowTexts;
  return {&texts.month, &texts.money[0], &texts.money[1], &texts.money[2]};
}

bool LoanFigures::nextRow(ScheduleRowView& row) {
  if (!advance(RowForm::Texts, nullptr)) return false;
  row = rowTexts();
  return true;
}

// A month run ahead as a row (`whole`: run in whole cents): in cents, or
// else with the texts the screen would print for it, made from its cents by
// the rules.
void LoanFigures::rowOfMonthAhead(const MonthInCents& month, bool whole, ScheduleRowFigures& row) {
  row.inCents =
      whole ? rowInCents<plainCentsOfWhole>(month, row) : rowInCents<plainCentsOf>(month, row);
  if (row.inCents) return;
  Engine& e = *engine_;
  CalculatorState shown;
  ArithmeticFaults faults;
  storeShownValuesOf(month, shown, faults);
  writeMonthRowTexts(shown, e.mask, e.rowTexts);
  row.texts = rowTexts();
}

// The next month run ahead, running more when those run are used up; null
// when the next month needs the general rules (or there is none).
const MonthInCents* LoanFigures::monthAhead() {
  Engine& e = *engine_;
  if (e.aheadNext == e.aheadCount && outcome_ == LoanOutcome::Figures && e.scheduleStarted &&
      !e.scheduleDone && !e.stopAfterRow) {
    // Months in whole cents are run many at once.
    const MonthsRun run = runMonthsAhead(e.state, e.faults, e.ahead);
    e.aheadCount = run.months;
    e.aheadWhole = run.wholeMonths;
    e.aheadNext = 0;
    if (run.months > 0) e.shownValuesPending = false;
    if (run.outcome == MonthsRun::Done) e.scheduleDone = true;
  }
  return e.aheadNext < e.aheadCount ? &e.ahead[e.aheadNext++] : nullptr;
}

bool LoanFigures::nextRow(ScheduleRowFigures& row) {
  Engine& e = *engine_;
  if (const MonthInCents* month = monthAhead()) {
    rowOfMonthAhead(*month, e.aheadNext <= e.aheadWhole, row);
    return true;
  }
  if (!advance(RowForm::CentsWherePossible, &row)) return false;
  if (!row.inCents) row.texts = rowTexts();
  return true;
}

bool LoanFigures::nextRow(ScheduleRowValues& row) {
  Engine& e = *engine_;
  const MonthInCents* month = monthAhead();
  if (month == nullptr) {
    ScheduleRowFigures figures;
    if (!advance(RowForm::CentsWherePossible, &figures)) return false;
    month = &e.rowCents;
  }
  CalculatorState& shown = e.shownRow;
  storeShownValuesOf(*month, shown, e.shownRowFaults);
  row = {month->month, shown.balanceShown, shown.monthInterestShown, shown.interestToDateShown};
  return true;
}

LoanTotals LoanFigures::totalsAtEnd() {
  Engine& e = *engine_;
  while (advance(RowForm::None, nullptr)) {
    if (e.stopAfterRow) continue;  // the next advance hands the stop out
    try {
      if (runMonthsAhead(e.state, e.faults).outcome == MonthsRun::Done) {
        e.scheduleDone = true;
        break;
      }
    } catch (const RuntimeErrorRaised& raised) {
      stopWith(raised.error);
    }
  }
  if (outcome_ != LoanOutcome::Figures) return {};
  return totals();
}

void LoanFigures::runToTheEndTogether(std::span<LoanFigures* const> loans) {
  std::vector<LoanRunAhead> going;
  std::vector<LoanFigures*> owners;
  going.reserve(loans.size());
  owners.reserve(loans.size());
  for (LoanFigures* loan : loans) {
    // The first month as totalsAtEnd takes it; the months after it are run
    // ahead with the others'.
    if (!loan->advance(RowForm::None, nullptr) || loan->engine_->stopAfterRow) continue;
    going.push_back({&loan->engine_->state, &loan->engine_->faults, {MonthsRun::Done, 0}, {}});
    owners.push_back(loan);
  }
  runMonthsAheadTogether(going);
  for (std::size_t k = 0; k < going.size(); ++k) {
    LoanFigures& loan = *owners[k];
    if (going[k].error) {
      loan.stopWith(*going[k].error);
    } else if (going[k].run.months > 0) {
      loan.engine_->shownValuesPending = false;
      if (going[k].run.outcome == MonthsRun::Done) loan.engine_->scheduleDone = true;
    }
  }
}

std::size_t LoanFigures::mostRows() const {
  if (outcome_ != LoanOutcome::Figures) return 0;
  return static_cast<std::size_t>(std::max(0, static_cast<int>(engine_->state.terms.months)));
}

// A loan's months run side by side after its first row (`month` at that
// row): their rows' months, their shown values made in place, and where
// the loan stands after them.
void LoanFigures::rowsRunTogether(const LoanRunAhead& run, const MonthColumnsInCents& rows,
                                  std::int64_t* month, std::size_t& rowCount) {
  Engine& e = *engine_;
  std::size_t ran = run.run.months;
  if (run.error) {
    // The last month's shown values stopped it: the screen prints no row.
    --ran;
    stopWith(*run.error);
  } else if (ran > 0) {
    e.shownValuesPending = false;
    if (run.run.outcome == MonthsRun::Done) e.scheduleDone = true;
  }
  storeShownValuesInPlace(rows, ran, run.rowsInWholeCents, e.shownRow, e.shownRowFaults);
  for (std::size_t i = 0; i < ran; ++i) month[1 + i] = month[0] + 1 + static_cast<std::int64_t>(i);
  rowCount += ran;
}

std::size_t LoanFigures::writeRowsTogether(std::span<LoanFigures* const> loans,
                                           ScheduleColumns columns,
                                           std::span<std::size_t> rowCounts) {
  // Each loan's room is its mostRows; its first row is made by the rules
  // (in dollars), the months after it side by side with the others' (in
  // cents, made dollars in place while they are hot).
  constexpr std::size_t NotGoing = ~std::size_t{0};
  std::vector<std::size_t> starts(loans.size());
  std::vector<std::size_t> goingAt(loans.size(), NotGoing);
  std::vector<LoanRunAhead> going;
  std::vector<MonthColumnsInCents> rows;
  going.reserve(loans.size());
  rows.reserve(loans.size());
  std::size_t start = 0;
  for (std::size_t k = 0; k < loans.size(); ++k) {
    LoanFigures& loan = *loans[k];
    const std::size_t room = loan.mostRows();
    starts[k] = start;
    rowCounts[k] = 0;
    start += room;
    // A schedule with no month starts and ends at once; any other has room.
    if (!loan.advance(RowForm::None, nullptr) || room == 0) continue;
    const CalculatorState& state = loan.engine_->state;
    columns.month[starts[k]] = loan.engine_->rowCents.month;
    columns.balance[starts[k]] = state.balanceShown;
    columns.interest[starts[k]] = state.monthInterestShown;
    columns.interestToDate[starts[k]] = state.interestToDateShown;
    rowCounts[k] = 1;
    if (loan.engine_->stopAfterRow) continue;
    const std::size_t at = starts[k] + 1;
    goingAt[k] = going.size();
    going.push_back({&loan.engine_->state, &loan.engine_->faults, {MonthsRun::Done, 0}, {}});
    rows.push_back(
        {columns.balance + at, columns.interest + at, columns.interestToDate + at, room - 1});
  }
  runMonthsAheadTogether(going, rows);
  for (std::size_t k = 0; k < loans.size(); ++k) {
    LoanFigures& loan = *loans[k];
    if (goingAt[k] != NotGoing)
      loan.rowsRunTogether(going[goingAt[k]], rows[goingAt[k]], columns.month + starts[k],
                           rowCounts[k]);
    // Months the side-by-side steps left to the rules, a row at a time, to
    // the schedule's end (or its stop).
    ScheduleRowValues values;
    const std::size_t room = loan.mostRows();
    while (loan.nextRow(values)) {
      if (rowCounts[k] == room) break;  // cannot be: a schedule has no more rows than months
      const std::size_t at = starts[k] + rowCounts[k]++;
      columns.month[at] = values.month;
      columns.balance[at] = values.balance;
      columns.interest[at] = values.interest;
      columns.interestToDate[at] = values.interestToDate;
    }
  }
  // The gaps that loans paid early leave, closed.
  std::size_t written = 0;
  for (std::size_t k = 0; k < loans.size(); ++k) {
    if (starts[k] != written && rowCounts[k] > 0) {
      const auto close = [&](auto* column) {
        std::copy(column + starts[k], column + starts[k] + rowCounts[k], column + written);
      };
      close(columns.month);
      close(columns.balance);
      close(columns.interest);
      close(columns.interestToDate);
    }
    written += rowCounts[k];
  }
  return written;
}

LoanTotals LoanFigures::totals() {
  LoanTotals totals;
  try {
    if (engine_->shownValuesPending) storeShownValues(engine_->state, engine_->faults);
    engine_->shownValuesPending = false;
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
