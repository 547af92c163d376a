#pragma once
// The one door from the command line (and the npm package and the Python
// module, built from the same code) to the calculator's engine: a loan's
// figures exactly as the screens show them. Every rule (the entry screen's
// checks, the payment and its rounding, the override's store, the month step
// and its shortcuts, the totals, the number texts and the mask) is the
// engine's. This unit calls the rules in the screens' order and keeps where
// the schedule stands: it has the engine run many months ahead at once where
// it can (`runMonthsAhead`, and for several loans' totals
// `runMonthsAheadTogether`), hands them out one by one, and gives each row in
// cents where its plain forms need no texts, otherwise as the engine's texts.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/RuntimeError.h"
#include "numbers/Extended.h"
#include "numbers/FigureText.h"

namespace qv {

struct MonthInCents;
struct LoanRunAhead;
struct MonthColumnsInCents;

// The numbers as read from the arguments or fields, before any rule.
struct TypedLoan {
  Extended amount = 0;
  Extended rate = 0;
  Extended months = 0;
  std::optional<Extended> payment;  // replaces the payment as the menu's override does
};

enum class LoanOutcome {
  Figures,         // every figure so far was made
  AmountBelowOne,  // the entry screen would ask for the amount again
  AmountTooLarge,  // ... after "SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE"
  Stopped,         // an arithmetic fault: the screens' error stop
};

// Where the screens would have stopped.
struct LoanStop {
  RuntimeError error{ErrorNumber::Overflow, 0};
  std::int16_t month = 0;  // the schedule's month, 0 before the schedule
};

// The summary line's numbers and the payment in force, free format (with
// the blanks that the screens print around every number).
struct LoanSummary {
  FigureText amount;
  FigureText months;
  FigureText rate;
  FigureText payment;
  bool paymentLineShown = false;  // the schedule's heading shows the payment line
};

// One row of the schedule as the engine's own texts, valid until the next
// row: the month in the free format, then the three fields of the money mask.
struct ScheduleRowView {
  const FigureText* month = nullptr;
  const FigureText* balance = nullptr;
  const FigureText* interest = nullptr;
  const FigureText* interestToDate = nullptr;
};

// A row for a record: where its money is whole cents that fit the mask's
// field (the most a schedule's rows are), those cents, and no texts are
// made; otherwise its texts.
struct ScheduleRowFigures {
  bool inCents = false;
  std::uint64_t month = 0;
  // When in cents.
  std::uint64_t balanceCents = 0;
  std::uint64_t interestCents = 0;
  std::uint64_t interestToDateCents = 0;
  ScheduleRowView texts;  // when not in cents
};

// A row as the engine's own values: the month, and the shown values (in
// dollars) whose texts the row prints.
struct ScheduleRowValues {
  std::int16_t month = 0;
  double balance = 0;
  double interest = 0;
  double interestToDate = 0;
};

// Columns that schedules' rows are written into, a row at each index: the
// month, and the shown values as ScheduleRowValues has them.
struct ScheduleColumns {
  std::int64_t* month = nullptr;
  double* balance = nullptr;
  double* interest = nullptr;
  double* interestToDate = nullptr;
};

// The totals report's four values, free format.
struct LoanTotals {
  FigureText lastPayment;
  FigureText totalPayments;
  FigureText monthlyPayment;
  FigureText totalInterest;
};

class LoanFigures {
 public:
  LoanFigures();
  ~LoanFigures();
  LoanFigures(const LoanFigures&) = delete;
  LoanFigures& operator=(const LoanFigures&) = delete;

  // The entry screen's rules and the payment, then the override if there is
  // one. Starts a new loan; the schedule starts with the first `nextRow`.
  LoanOutcome enter(const TypedLoan& loan);

  // Valid once the summary line would have been shown: after `Figures`, and
  // after a stop at the payment's statements.
  bool summaryShown() const { return summaryShown_; }
  // Whether the payment is known (it is unless the entry stopped).
  bool paymentShown() const { return paymentShown_; }
  const LoanSummary& summary() const { return summary_; }

  // The next month's row; false when the table is done or the schedule
  // stopped (`outcome` tells which).
  bool nextRow(ScheduleRowView& row);
  // The same, in cents where the row allows it.
  bool nextRow(ScheduleRowFigures& row);
  // The same, as the engine's values.
  bool nextRow(ScheduleRowValues& row);
  // The totals report, once the schedule is done with `Figures`.
  LoanTotals totals();
  // The remaining months without their texts, then the totals report;
  // empty when the loan stops on the way (`outcome` tells).
  LoanTotals totalsAtEnd();
  // The remaining months of several loans, each as totalsAtEnd runs them,
  // with their months interleaved (the engine's runMonthsAheadTogether);
  // each loan's totalsAtEnd then has little left to do.
  static void runToTheEndTogether(std::span<LoanFigures* const> loans);

  // The most rows the entered loan's schedule can have: its months.
  std::size_t mostRows() const;
  // The rows of several entered loans, as nextRow(ScheduleRowValues) hands
  // them out, with their months run side by side (the engine's
  // runMonthsAheadTogether with rows): written into `columns` from index 0,
  // each loan's after the one before, in room for the sum of their
  // mostRows; `rowCounts[k]` is how many are loan k's. Their total.
  static std::size_t writeRowsTogether(std::span<LoanFigures* const> loans, ScheduleColumns columns,
                                       std::span<std::size_t> rowCounts);

  LoanOutcome outcome() const { return outcome_; }
  const LoanStop& stop() const { return stop_; }

 private:
  struct Engine;
  enum class RowForm : std::uint8_t { None, Texts, CentsWherePossible };
  bool advance(RowForm form, ScheduleRowFigures* row);
  ScheduleRowView rowTexts() const;
  const MonthInCents* monthAhead();
  void rowOfMonthAhead(const MonthInCents& month, bool whole, ScheduleRowFigures& row);
  LoanOutcome stopWith(const RuntimeError& error);
  void rowsRunTogether(const LoanRunAhead& run, const MonthColumnsInCents& rows,
                       std::int64_t* month, std::size_t& rowCount);

  std::unique_ptr<Engine> engine_;
  LoanSummary summary_;
  LoanOutcome outcome_ = LoanOutcome::Figures;
  LoanStop stop_;
  bool summaryShown_ = false;
  bool paymentShown_ = false;
};

}  // namespace qv
