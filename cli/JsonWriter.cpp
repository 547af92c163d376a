#include "cli/JsonWriter.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/BatchRecords.h"
#include "cli/RecordFields.h"

namespace qv {
namespace {

// Whether a member follows another, after a comma.
enum class After : bool { Start, Member };

// "name": or ,"name": the start of an object's member, written at `at`
// (room for the name and four characters); returns the end.
char* writeMemberName(char* at, After after, std::string_view name) {
  *at = ',';
  at += after == After::Member ? 1 : 0;
  *at++ = '"';
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = '"';
  *at++ = ':';
  return at;
}

// The same, made in place at the end of `out`.
void appendMemberName(std::string& out, After after, std::string_view name) {
  const std::size_t start = out.size();
  out.resize(start + (after == After::Member ? 1 : 0) + name.size() + 3);
  writeMemberName(out.data() + start, after, name);
}

// A loan's figure as a JSON number with the very digits of the other forms
// (a JSON object has all of its figures).
void appendFigure(std::string& out, const LoanField& field, const LoanResult& result) {
  char plain[FigureText::Capacity];
  const char* plainEnd = writePlainFigure(plain, field.form, field.text(result)->view());
  const std::string_view number(plain, static_cast<std::size_t>(plainEnd - plain));
  // Most figures are JSON numbers as they are.
  if (number.empty() || (number.front() != '.' && number.front() != '-')) {
    out.append(number);
    return;
  }
  char json[FigureText::Capacity + 1];
  out.append(json, writeJsonNumber(json, number));
}

// {"name":number,...}: a field list as an object.
template <std::size_t N>
void appendObject(std::string& out, const std::array<LoanField, N>& fields,
                  const LoanResult& result) {
  out.push_back('{');
  for (std::size_t i = 0; i < N; ++i) {
    appendMemberName(out, i == 0 ? After::Start : After::Member, fields[i].names.records);
    appendFigure(out, fields[i], result);
  }
  out.push_back('}');
}

// The most a row's object takes: its names and figures (with room to
// spare for the writers), quotes, colons, commas and braces.
constexpr std::size_t JsonRowRoom = [] {
  std::size_t room = 2;
  for (const RowField& field : RowFields)
    room += field.names.records.size() + 4 + FigureText::Capacity + 16;
  return room;
}();

// A row as an object, from its whole numbers or from its texts, made in
// place and appended at once.
void appendRow(std::string& out, const ScheduleRowFigures& row) {
  char object[JsonRowRoom];
  char* at = object;
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    const RowField& field = RowFields[i];
    if (i == 0) *at++ = '{';
    at = writeMemberName(at, i == 0 ? After::Start : After::Member, field.names.records);
    if (row.inCents) {
      // Digits before any point: a JSON number as it is.
      at = writePlainRowWhole(at, field, row);
    } else {
      char plain[FigureText::Capacity];
      const char* end = writePlainRowText(plain, field, row.texts);
      at = writeJsonNumber(at, std::string_view(plain, static_cast<std::size_t>(end - plain)));
    }
  }
  *at++ = '}';
  out.append(object, static_cast<std::size_t>(at - object));
}

// {"text":"Error 11  at pgm-ctr: 1628","error":11,"location":1628,"reason":"..."},
// or {"reason":"..."} for any other problem: the problem's fields that the
// records show.
void appendProblem(std::string& out, const Problem& problem) {
  out.push_back('{');
  bool first = true;
  for (const ProblemField& field : ProblemFields) {
    if (!problemHas(field.records.when, problem)) continue;
    appendMemberName(out, first ? After::Start : After::Member, field.records.name);
    first = false;
    if (field.form == FieldForm::Integer)
      appendInteger(out, field.integer(problem));
    else
      appendJsonString(out, field.text(problem));
  }
  out.push_back('}');
}

// The end of a loan's object: its totals, or why it has none.
void appendEnding(std::string& out, LoanFigures& loan, const LoanTotals& totals) {
  if (loan.outcome() == LoanOutcome::Figures) {
    appendMemberName(out, After::Start, TotalsMember);
    appendObject(out, TotalsFields, LoanResult{loan, &totals});
  } else {
    appendMemberName(out, After::Start, ErrorColumn);
    appendProblem(out, Problem(loan));
  }
  out.append("}\n");
}

// {"line":7: the start of a batch record.
void appendLine(std::string& out, std::int64_t line) {
  out.push_back('{');
  appendMemberName(out, After::Start, LineColumn);
  appendInteger(out, line);
}

class JsonlRecords final : public BatchRecords {
 public:
  explicit JsonlRecords(bool schedule) : schedule_(schedule) {}

  // Each object names its own fields, so there is no header to write.
  void header(OutputBuffer&) const override {}

  void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const override {
    std::string& record = out.record();
    appendLine(record, line);
    appendMemberName(record, After::Member, ErrorColumn);
    appendProblem(record, Problem(message));
    record.append("}\n");
  }

  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    std::string& record = out.record();
    appendLine(record, line);
    if (loan.summaryShown()) {
      appendMemberName(record, After::Member, LoanMember);
      appendObject(record, LoanFields, LoanResult{loan});
    }
    if (loan.paymentShown()) {
      appendMemberName(record, After::Member, PaymentField.names.records);
      appendFigure(record, PaymentField, LoanResult{loan});
    }
    LoanTotals totals;
    if (schedule_ && loan.outcome() == LoanOutcome::Figures) {
      appendMemberName(out.record(), After::Member, RowsMember);
      out.record().push_back('[');
      ScheduleRowFigures row;
      for (bool first = true; loan.nextRow(row); first = false) {
        if (!first) out.record().push_back(',');
        appendRow(out.record(), row);
        out.endRecord();
      }
      out.record().push_back(']');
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

void writeJsonSchedule(OutputBuffer& out, LoanFigures& loan) {
  std::string& text = out.record();
  text.push_back('{');
  appendMemberName(text, After::Start, LoanMember);
  appendObject(text, LoanFields, LoanResult{loan});
  text.append(",\n ");
  appendMemberName(text, After::Start, PaymentField.names.records);
  appendFigure(text, PaymentField, LoanResult{loan});
  text.append(",\n ");
  appendMemberName(text, After::Start, RowsMember);
  text.push_back('[');
  ScheduleRowFigures row;
  for (bool first = true; loan.nextRow(row); first = false) {
    out.record().append(first ? "\n  " : ",\n  ");
    appendRow(out.record(), row);
    out.endRecord();
  }
  out.record().append("\n ],\n ");
  LoanTotals totals;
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
