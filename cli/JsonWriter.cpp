/*
 * Writes loans as JSON: one document for a single loan's schedule, or one object per line for a
 * batch. Both build the object from the same helpers, in the order loan, payment, rows, and then
 * either totals or an error. Figures are copied as digits and never pass through a floating-point
 * number, while message texts are escaped by the nlohmann library. A loan's outcome can change
 * while its rows are being pulled, so the ending is chosen after the last row.
 */
#include "cli/JsonWriter.h"

#include <nlohmann/json.hpp>

#include "cli/BatchRecords.h"
#include "cli/LoanMessages.h"
#include "cli/RecordFields.h"

namespace qv {
namespace {

// {"name":number,...}: a field list as an object, its figures as numbers
// with the very digits of the other forms.
template <typename Source, std::size_t N>
void appendObject(std::string& out, const std::array<RecordField<Source>, N>& fields,
                  const Source& source) {
  out.push_back('{');
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('"');
    out.append(fields[i].name);
    out.append("\":");
    // Every object's figures are always there.
    const std::string_view text = fields[i].figure(source)->view();
    // The plain form is never longer than the figure's text, so a buffer of the text's capacity
    // holds it. It is built here first because appendJsonNumber may have to put a 0 before the
    // point.
    char plain[FigureText::Capacity];
    const char* end = fields[i].form == FigureForm::Free ? writePlainNumber(plain, text)
                                                         : writePlainMasked(plain, text);
    appendJsonNumber(out, std::string_view(plain, static_cast<std::size_t>(end - plain)));
  }
  out.push_back('}');
}

// A row as an object: from its cents where it has them.
void appendRow(std::string& out, const ScheduleRowFigures& row) {
  // Both branches must give the same names and digits, since a reader cannot tell which one a row
  // took.
  if (!row.inCents) {
    appendObject(out, RowFields, row.texts);
    return;
  }
  char plain[FigureText::Capacity];
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    // The first field opens the object and the later ones bring their own comma. Field 0 is the
    // month, so field i takes cents[i - 1].
    out.append(i == 0 ? "{\"" : ",\"");
    out.append(RowFields[i].name);
    out.append("\":");
    // Digits before any point: a JSON number as it is.
    const char* end = i == 0 ? writePlainWhole(plain, static_cast<std::uint32_t>(row.month))
                             : writePlainCents(plain, row.cents[i - 1]);
    out.append(plain, static_cast<std::size_t>(end - plain));
  }
  out.push_back('}');
}

void appendPayment(std::string& out, const LoanFigures& loan) {
  appendJsonNumber(out, plainNumber(loan.summary().payment.view()));
}

// {"text":"Error 11  at pgm-ctr: 1628","error":11,"location":1628,"reason":"..."},
// or {"reason":"..."} for a refusal.
void appendProblem(std::string& out, const LoanFigures& loan) {
  out.push_back('{');
  // Only a stopped loan has a stop to describe; other outcomes get the reason alone.
  if (loan.outcome() == LoanOutcome::Stopped) {
    const LoanStop& stop = loan.stop();
    out.append("\"text\":");
    appendJsonString(out, stopText(stop));
    out.append(",\"error\":");
    appendInteger(out, static_cast<int>(stop.error.number));
    out.append(",\"location\":");
    appendInteger(out, stop.error.location);
    // The month is left out when it is not above 0, so readers must treat that key as optional.
    if (stop.month > 0) {
      out.append(",\"month\":");
      appendInteger(out, stop.month);
    }
    out.append(",\"reason\":");
    appendJsonString(out, stopReason(stop, loan.summary()));
  } else {
    out.append("\"reason\":");
    appendJsonString(out, loanProblemMessage(loan));
  }
  out.push_back('}');
}

// The end of a loan's object: its totals, or why it has none.
void appendEnding(std::string& out, LoanFigures& loan, const LoanTotals& totals) {
  if (loan.outcome() == LoanOutcome::Figures) {
    out.append("\"totals\":");
    appendObject(out, TotalsFields, totals);
  } else {
    out.append("\"error\":");
    appendProblem(out, loan);
  }
  // Closes the loan's outer object, which the caller opened, and ends the line. The caller also
  // has to write the comma before this part.
  out.append("}\n");
}

class JsonlRecords final : public BatchRecords {
 public:
  explicit JsonlRecords(bool schedule) : schedule_(schedule) {}

  // Each object names its own fields, so there is no header to write.
  void header(OutputBuffer&) const override {}

  void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const override {
    std::string& record = out.record();
    record.append("{\"line\":");
    appendInteger(record, line);
    record.append(",\"error\":{\"reason\":");
    appendJsonString(record, message);
    record.append("}}\n");
  }

  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    std::string& record = out.record();
    record.append("{\"line\":");
    appendInteger(record, line);
    // The summary and the payment are tested separately and before the outcome, so a loan that
    // ends in an error can still carry either of them.
    if (loan.summaryShown()) {
      record.append(",\"loan\":");
      appendObject(record, LoanFields, loan.summary());
    }
    if (loan.paymentShown()) {
      record.append(",\"payment\":");
      appendPayment(record, loan);
    }
    LoanTotals totals;
    // A loan that already has a problem gets no "rows" key at all, even with schedule_ set; it
    // takes the other branch and ends in its error.
    if (schedule_ && loan.outcome() == LoanOutcome::Figures) {
      out.record().append(",\"rows\":[");
      ScheduleRowFigures row;
      // Each row is closed with endRecord, so for the buffer a record is one row here and not the
      // whole line. The string is asked for again after that and not kept across it.
      for (bool first = true; loan.nextRow(row); first = false) {
        if (!first) out.record().push_back(',');
        appendRow(out.record(), row);
        out.endRecord();
      }
      out.record().push_back(']');
      // Asked a second time because nextRow also ends the loop when the loan stops. The array is
      // closed by then, so the line stays valid JSON with its rows followed by an error.
      if (loan.outcome() == LoanOutcome::Figures) totals = loan.totals();
    } else {
      totals = loan.totalsAtEnd();
    }
    out.record().push_back(',');
    appendEnding(out.record(), loan, totals);
  }

 private:
  bool schedule_;
};

}  // namespace

// Writes the summary and the payment without asking whether they are shown, so the caller should
// pass only a loan that has both.
void writeJsonSchedule(OutputBuffer& out, LoanFigures& loan) {
  std::string& text = out.record();
  text.append("{\"loan\":");
  appendObject(text, LoanFields, loan.summary());
  text.append(",\n \"payment\":");
  appendPayment(text, loan);
  text.append(",\n \"rows\":[");
  ScheduleRowFigures row;
  for (bool first = true; loan.nextRow(row); first = false) {
    out.record().append(first ? "\n  " : ",\n  ");
    appendRow(out.record(), row);
    out.endRecord();
  }
  out.record().append("\n ],\n ");
  LoanTotals totals;
  // After a stop, totals keeps its default value, which appendEnding does not read in that case.
  if (loan.outcome() == LoanOutcome::Figures) totals = loan.totals();
  appendEnding(out.record(), loan, totals);
}

// The indent of -1 keeps the text on one line, and false leaves non-ASCII characters as UTF-8.
// With the replace handler, invalid bytes become the replacement character; the default handler
// would throw in the middle of a record.
void appendJsonString(std::string& out, std::string_view text) {
  // Only messages take this path, never a figure: the library's escaping
  // and its UTF-8 check are worth an allocation there.
  out += nlohmann::json(std::string(text))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::unique_ptr<BatchRecords> makeJsonlBatchRecords(bool schedule) {
  return std::make_unique<JsonlRecords>(schedule);
}

}  // namespace qv
