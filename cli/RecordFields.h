#pragma once
// Every record of a loan and every problem, each field described once: its
// names, its form, and how to get it (as text, as cents or whole, as words).
// The CSV header and records, the JSON objects (rows in cents included),
// the npm package's answers and, through the names the package hands over,
// its JavaScript objects all walk these lists, so a new column is one line
// here. Another front end walks them the same way, by name.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"
#include "cli/LoanMessages.h"

namespace qv {

// A field's names: in the records (the CSV column, the JSON member) and in
// the npm package (its JavaScript objects' properties, as its README
// documents them). Every front end names a field one of these two ways.
struct FieldNames {
  std::string_view records;
  std::string_view package;
};

// A loan's figures as far as they got, and its totals once they are known.
struct LoanResult {
  const LoanFigures& loan;
  const LoanTotals* totals = nullptr;

  const FigureText* entered(const FigureText& figure) const {
    return loan.summaryShown() ? &figure : nullptr;
  }
  const FigureText* total(const FigureText LoanTotals::*figure) const {
    return totals != nullptr && loan.outcome() == LoanOutcome::Figures ? &(totals->*figure)
                                                                       : nullptr;
  }
};

// A figure of a loan: its free-format text, or null where the loan has
// none (an empty CSV field; a JSON object has all of its figures).
struct LoanField {
  FieldNames names;
  FieldForm form;
  const FigureText* (*text)(const LoanResult&);
};

inline constexpr LoanField AmountField = {
    {"amount", "amount"}, FieldForm::Free, [](const LoanResult& r) {
      return r.entered(r.loan.summary().amount);
    }};
inline constexpr LoanField RateField = {{"rate", "rate"}, FieldForm::Free, [](const LoanResult& r) {
                                          return r.entered(r.loan.summary().rate);
                                        }};
inline constexpr LoanField MonthsField = {
    {"months", "months"}, FieldForm::Free, [](const LoanResult& r) {
      return r.entered(r.loan.summary().months);
    }};
// The payment in force: the override's when one was given.
inline constexpr LoanField PaymentField = {
    {"payment", "payment"}, FieldForm::Free, [](const LoanResult& r) -> const FigureText* {
      return r.loan.summaryShown() && r.loan.paymentShown() ? &r.loan.summary().payment : nullptr;
    }};

// The loan as the summary line shows it.
inline constexpr std::array<LoanField, 3> LoanFields = {AmountField, RateField, MonthsField};

// The totals report.
inline constexpr std::array<LoanField, 4> TotalsFields = {{
    {{"last_payment", "lastPayment"},
     FieldForm::Free,
     [](const LoanResult& r) { return r.total(&LoanTotals::lastPayment); }},
    {{"total_payments", "totalPayments"},
     FieldForm::Free,
     [](const LoanResult& r) { return r.total(&LoanTotals::totalPayments); }},
    {{"monthly_payment", "monthlyPayment"},
     FieldForm::Free,
     [](const LoanResult& r) { return r.total(&LoanTotals::monthlyPayment); }},
    {{"total_interest", "totalInterest"},
     FieldForm::Free,
     [](const LoanResult& r) { return r.total(&LoanTotals::totalInterest); }},
}};

// The lists one after another; without the field named `left` (which must
// be there: a name that is not makes the list fail to compile).
template <typename Field, std::size_t... N>
constexpr std::array<Field, (N + ...)> joinFields(const std::array<Field, N>&... lists) {
  std::array<Field, (N + ...)> joined{};
  std::size_t at = 0;
  ((std::copy(lists.begin(), lists.end(), joined.begin() + at), at += N), ...);
  return joined;
}
template <typename Field, std::size_t N>
constexpr std::array<Field, N - 1> withoutField(const std::array<Field, N>& fields,
                                                std::string_view left) {
  std::array<Field, N - 1> kept{};
  std::size_t at = 0;
  for (const Field& field : fields)
    if (field.names.records != left) kept[at++] = field;
  return kept;
}

// The one record of a loan in `batch`: what was entered, the payment, and
// the totals (the payment column stands for the monthly payment).
inline constexpr auto LoanResultFields =
    joinFields(LoanFields, std::array{PaymentField}, withoutField(TotalsFields, "monthly_payment"));

// A field of a schedule's row: its text (the month in the free format, the
// money through the mask); where the row is in cents, the whole number its
// plain form shows (the month's number, a money field's whole cents); and
// its value in the engine's numbers (the month's number, dollars).
struct RowField {
  FieldNames names;
  FieldForm form;
  const FigureText* ScheduleRowView::*text;
  std::uint64_t ScheduleRowFigures::*whole;
  double (*value)(const ScheduleRowValues&);
};

inline constexpr std::array<RowField, 4> RowFields = {{
    {{"month", "month"},
     FieldForm::Free,
     &ScheduleRowView::month,
     &ScheduleRowFigures::month,
     [](const ScheduleRowValues& row) { return static_cast<double>(row.month); }},
    {{"balance", "balance"},
     FieldForm::Masked,
     &ScheduleRowView::balance,
     &ScheduleRowFigures::balanceCents,
     [](const ScheduleRowValues& row) { return row.balance; }},
    {{"interest", "interest"},
     FieldForm::Masked,
     &ScheduleRowView::interest,
     &ScheduleRowFigures::interestCents,
     [](const ScheduleRowValues& row) { return row.interest; }},
    {{"interest_to_date", "interestToDate"},
     FieldForm::Masked,
     &ScheduleRowView::interestToDate,
     &ScheduleRowFigures::interestToDateCents,
     [](const ScheduleRowValues& row) { return row.interestToDate; }},
}};

// The plain form of a row's field written at `out` (room for
// FigureText::Capacity characters, and 16 at least): from the row's whole
// numbers, or from its texts.
inline char* writePlainRowWhole(char* out, const RowField& field, const ScheduleRowFigures& row) {
  const std::uint64_t whole = row.*field.whole;
  return field.form == FieldForm::Masked ? writePlainCents(out, whole)
                                         : writePlainWhole(out, static_cast<std::uint32_t>(whole));
}
inline char* writePlainRowText(char* out, const RowField& field, const ScheduleRowView& row) {
  return writePlainFigure(out, field.form, (row.*field.text)->view());
}

// The columns of a batch record around its fields: the input line's
// number, and why the line has no (or no more) figures: the problem's
// message in CSV, its object (the fields below) in JSON.
inline constexpr std::string_view LineColumn = "line";
inline constexpr std::string_view ErrorColumn = "error";

// The members of a loan's JSON object besides its line and error: the loan
// as entered, the payment, the rows, the totals. The package's schedule has
// the same names.
inline constexpr std::string_view LoanMember = "loan";
inline constexpr std::string_view RowsMember = "rows";
inline constexpr std::string_view TotalsMember = "totals";

// Why a line has no (or no more) figures: its loan's outcome, or the
// message of a line that never became a loan.
struct Problem {
  explicit Problem(const LoanFigures& loan) : loan(&loan) {}
  explicit Problem(std::string_view lineMessage) : lineMessage(lineMessage) {}

  const LoanFigures* loan = nullptr;
  std::string_view lineMessage;  // when there is no loan

  bool stopped() const { return loan != nullptr && loan->outcome() == LoanOutcome::Stopped; }
};

// When a front end shows a problem's field.
enum class ProblemHas : std::uint8_t { Never, Always, Stop, StopInSchedule, Refusal };

inline bool problemHas(ProblemHas when, const Problem& problem) {
  switch (when) {
    case ProblemHas::Never: return false;
    case ProblemHas::Always: return true;
    case ProblemHas::Stop: return problem.stopped();
    case ProblemHas::StopInSchedule: return problem.stopped() && problem.loan->stop().month > 0;
    case ProblemHas::Refusal:
      return problem.loan != nullptr && problem.loan->outcome() != LoanOutcome::Figures &&
             !problem.stopped();
  }
  return false;
}

// A front end's name of a problem's field and when it is shown (an empty
// name: never).
struct ProblemFieldShown {
  std::string_view name;
  ProblemHas when = ProblemHas::Never;
};

// A field of a problem: a whole number or words, shown by the records (the
// JSON object; the CSV shows only the message) and by the npm package each
// under its own name and rule.
struct ProblemField {
  FieldForm form;  // Integer or Text
  ProblemFieldShown records;
  ProblemFieldShown package;
  std::int64_t (*integer)(const Problem&) = nullptr;  // for Integer
  std::string (*text)(const Problem&) = nullptr;      // for Text
};

// The whole message: the stop's text and reason, the entry screen's
// refusal, or the line's own; the CSV's error column.
inline constexpr ProblemField ProblemMessage = {
    FieldForm::Text, {}, {"message", ProblemHas::Always}, nullptr, [](const Problem& p) {
      return p.loan != nullptr ? loanProblemMessage(*p.loan) : std::string(p.lineMessage);
    }};

// In the JSON object's order.
inline constexpr std::array<ProblemField, 7> ProblemFields = {{
    // The screen's text of the stop: "Error 11  at pgm-ctr: 1628".
    {FieldForm::Text,
     {"text", ProblemHas::Stop},
     {"stop", ProblemHas::Stop},
     nullptr,
     [](const Problem& p) { return stopText(p.loan->stop()); }},
    {FieldForm::Integer,
     {"error", ProblemHas::Stop},
     {"errorNumber", ProblemHas::Stop},
     [](const Problem& p) -> std::int64_t {
       return static_cast<int>(p.loan->stop().error.number);
     }},
    {FieldForm::Integer,
     {"location", ProblemHas::Stop},
     {"location", ProblemHas::Stop},
     [](const Problem& p) -> std::int64_t { return p.loan->stop().error.location; }},
    // The schedule's month; the package shows 0 for a stop before the schedule.
    {FieldForm::Integer,
     {"month", ProblemHas::StopInSchedule},
     {"month", ProblemHas::Stop},
     [](const Problem& p) -> std::int64_t { return p.loan->stop().month; }},
    // What the stop means for this loan, or the whole message of any other problem.
    {FieldForm::Text,
     {"reason", ProblemHas::Always},
     {},
     nullptr,
     [](const Problem& p) {
       return p.stopped() ? stopReason(p.loan->stop(), p.loan->summary()) : ProblemMessage.text(p);
     }},
    ProblemMessage,
    {FieldForm::Text,
     {},
     {"refusal", ProblemHas::Refusal},
     nullptr,
     [](const Problem& p) {
       return std::string(p.loan->outcome() == LoanOutcome::AmountBelowOne ? "amountBelowOne"
                                                                           : "amountTooLarge");
     }},
}};

// A loan as it is given: amount,rate,months[,payment], the batch input's
// columns and the package's arguments, each named as the loan's fields are.
inline constexpr auto TypedLoanFields = joinFields(LoanFields, std::array{PaymentField});
inline constexpr std::array<std::string_view, TypedLoanFields.size()> TypedLoanNames = [] {
  std::array<std::string_view, TypedLoanFields.size()> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = TypedLoanFields[i].names.records;
  return names;
}();

}  // namespace qv
