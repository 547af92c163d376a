#pragma once
// The fields of every record the command line writes, each list written
// once: a CSV header, its data records and its error records, and the JSON
// objects' members all follow these lists, so a new column is one line.
#include <array>
#include <string_view>

#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"

namespace qv {

// One field: its column (or member) name, and the figure it shows, if the
// record has it (an empty CSV field when not).
template <typename Source>
struct RecordField {
  std::string_view name;
  FigureForm form;
  const FigureText* (*figure)(const Source&);
};

// A schedule's row: the month, then the mask's three money fields.
inline constexpr std::array<RecordField<ScheduleRowView>, 4> RowFields = {{
    {"month", FigureForm::Free, [](const ScheduleRowView& row) { return row.month; }},
    {"balance", FigureForm::Masked, [](const ScheduleRowView& row) { return row.balance; }},
    {"interest", FigureForm::Masked, [](const ScheduleRowView& row) { return row.interest; }},
    {"interest_to_date", FigureForm::Masked,
     [](const ScheduleRowView& row) { return row.interestToDate; }},
}};

// A row in cents (ScheduleRowFigures) has its month, then its three money
// values in the order of the list.
static_assert(RowFields[0].name == "month" && RowFields[1].name == "balance" &&
              RowFields[2].name == "interest" && RowFields[3].name == "interest_to_date");

// The loan as the summary line shows it.
inline constexpr std::array<RecordField<LoanSummary>, 3> LoanFields = {{
    {"amount", FigureForm::Free, [](const LoanSummary& loan) { return &loan.amount; }},
    {"rate", FigureForm::Free, [](const LoanSummary& loan) { return &loan.rate; }},
    {"months", FigureForm::Free, [](const LoanSummary& loan) { return &loan.months; }},
}};

// The totals report.
inline constexpr std::array<RecordField<LoanTotals>, 4> TotalsFields = {{
    {"last_payment", FigureForm::Free, [](const LoanTotals& t) { return &t.lastPayment; }},
    {"total_payments", FigureForm::Free, [](const LoanTotals& t) { return &t.totalPayments; }},
    {"monthly_payment", FigureForm::Free, [](const LoanTotals& t) { return &t.monthlyPayment; }},
    {"total_interest", FigureForm::Free, [](const LoanTotals& t) { return &t.totalInterest; }},
}};

// A loan worked out to its totals, or as far as it got.
struct LoanResult {
  const LoanFigures& loan;
  const LoanTotals& totals;

  const FigureText* entered(const FigureText& figure) const {
    return loan.summaryShown() ? &figure : nullptr;
  }
  const FigureText* total(const FigureText& figure) const {
    return loan.outcome() == LoanOutcome::Figures ? &figure : nullptr;
  }
};

// The one record of a loan in `batch`: what was entered, the payment, and
// the totals (the monthly payment is the payment column).
inline constexpr std::array<RecordField<LoanResult>, 7> LoanResultFields = {{
    {"amount", FigureForm::Free, [](const LoanResult& r) { return r.entered(r.loan.summary().amount); }},
    {"rate", FigureForm::Free, [](const LoanResult& r) { return r.entered(r.loan.summary().rate); }},
    {"months", FigureForm::Free, [](const LoanResult& r) { return r.entered(r.loan.summary().months); }},
    {"payment", FigureForm::Free,
     [](const LoanResult& r) {
       return r.loan.summaryShown() && r.loan.paymentShown() ? &r.loan.summary().payment : nullptr;
     }},
    {"last_payment", FigureForm::Free, [](const LoanResult& r) { return r.total(r.totals.lastPayment); }},
    {"total_payments", FigureForm::Free,
     [](const LoanResult& r) { return r.total(r.totals.totalPayments); }},
    {"total_interest", FigureForm::Free,
     [](const LoanResult& r) { return r.total(r.totals.totalInterest); }},
}};

}  // namespace qv
