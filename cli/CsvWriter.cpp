#include "cli/CsvWriter.h"

#include <charconv>
#include <cstring>

#include "cli/BatchRecords.h"
#include "cli/RecordFields.h"

namespace qv {
namespace {

// "name,name,...", the names of a field list.
template <typename Field, std::size_t N>
void appendNames(std::string& out, const std::array<Field, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    out.append(fields[i].names.records);
  }
}

// "field,field,...": the plain forms of a loan's figures, an empty field
// where the loan has none.
template <std::size_t N>
void appendFields(std::string& out, const std::array<LoanField, N>& fields,
                  const LoanResult& result) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    if (const FigureText* figure = fields[i].text(result))
      appendPlainFigure(out, fields[i].form, figure->view());
  }
}

// The header of `batch`: the line number, a field list, the error.
template <typename Field, std::size_t N>
void appendHeader(OutputBuffer& out, const std::array<Field, N>& fields) {
  std::string& record = out.record();
  record.append(LineColumn);
  record.push_back(',');
  appendNames(record, fields);
  record.push_back(',');
  record.append(ErrorColumn);
  record.push_back('\n');
}

// A record of a line with no (or no more) figures: its number, as many
// empty fields as the record has, and the problem's message.
void appendProblemRecord(OutputBuffer& out, std::int64_t line, std::size_t fields,
                         const Problem& problem) {
  std::string& record = out.record();
  appendInteger(record, line);
  record.append(fields + 1, ',');
  appendCsvField(record, ProblemMessage.text(problem));
  record.push_back('\n');
}

// A record per loan: its line number, its figures, and its error.
class CsvTotalsRecords final : public BatchRecords {
 public:
  void header(OutputBuffer& out) const override { appendHeader(out, LoanResultFields); }

  void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const override {
    appendProblemRecord(out, line, LoanResultFields.size(), Problem(message));
  }

  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    const LoanTotals totals = loan.totalsAtEnd();
    std::string& record = out.record();
    appendInteger(record, line);
    record.push_back(',');
    appendFields(record, LoanResultFields, LoanResult{loan, &totals});
    record.push_back(',');
    if (loan.outcome() != LoanOutcome::Figures)
      appendCsvField(record, ProblemMessage.text(Problem(loan)));
    record.push_back('\n');
  }
};

// A record per month, and a last one for a stop in the table.
class CsvScheduleRecords final : public BatchRecords {
 public:
  void header(OutputBuffer& out) const override { appendHeader(out, RowFields); }

  void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const override {
    appendProblemRecord(out, line, RowFields.size(), Problem(message));
  }

  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    ScheduleRowFigures row;
    const CsvRowRecords records(line);
    while (loan.nextRow(row)) records.append(out, row);
    if (loan.outcome() != LoanOutcome::Figures)
      appendProblemRecord(out, line, RowFields.size(), Problem(loan));
  }
};

// The row's fields from its whole numbers or from its texts; with
// NoteEnds, where each ends too (at its comma, and the last at the row's
// end).
template <bool NoteEnds, typename WriteField>
char* writeRowFieldsWith(char* at, CsvFieldEnds* ends, WriteField writeField) {
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    if (i > 0) {
      if constexpr (NoteEnds) (*ends)[i - 1] = at;
      *at++ = ',';
    }
    at = writeField(at, RowFields[i]);
  }
  if constexpr (NoteEnds) (*ends)[RowFields.size() - 1] = at;
  return at;
}

// Where the run of fields of the same form as field `from` ends.
constexpr std::size_t endOfRun(std::size_t from) {
  std::size_t end = from + 1;
  while (end < RowFields.size() && RowFields[end].form == RowFields[from].form) ++end;
  return end;
}

// The row's fields from `From` on, from its whole numbers: each run of
// fields of one form written by one loop with one writer, which in
// WebAssembly costs the package's rows less than the writers repeated
// field by field (a tenth of a row's time, all told).
template <bool NoteEnds, std::size_t From = 0>
char* writeRowWholesFrom(char* at, const ScheduleRowFigures& row, CsvFieldEnds* ends) {
  constexpr std::size_t End = endOfRun(From);
  for (std::size_t i = From; i < End; ++i) {
    if (i > 0) {
      if constexpr (NoteEnds) (*ends)[i - 1] = at;
      *at++ = ',';
    }
    const std::uint64_t whole = row.*RowFields[i].whole;
    if constexpr (RowFields[From].form == FieldForm::Masked)
      at = writePlainCents(at, whole);
    else
      at = writePlainWhole(at, static_cast<std::uint32_t>(whole));
  }
  if constexpr (End < RowFields.size()) return writeRowWholesFrom<NoteEnds, End>(at, row, ends);
  if constexpr (NoteEnds) (*ends)[End - 1] = at;
  return at;
}

template <bool NoteEnds>
char* writeRowFields(char* at, const ScheduleRowFigures& row, CsvFieldEnds* ends) {
  if (row.inCents) return writeRowWholesFrom<NoteEnds>(at, row, ends);
  return writeRowFieldsWith<NoteEnds>(at, ends, [&row](char* out, const RowField& field) {
    return writePlainRowText(out, field, row.texts);
  });
}

}  // namespace

char* writeCsvRowFields(char* at, const ScheduleRowFigures& row) {
  // The null pointer is never read: with NoteEnds false, the lines that use it are not compiled
  // in.
  return writeRowFields<false>(at, row, nullptr);
}

char* writeCsvRowFields(char* at, const ScheduleRowFigures& row, CsvFieldEnds& ends) {
  return writeRowFields<true>(at, row, &ends);
}

void writeCsvSchedule(OutputBuffer& out, LoanFigures& loan) {
  appendNames(out.record(), RowFields);
  out.record().push_back('\n');
  ScheduleRowFigures row;
  while (loan.nextRow(row)) {
    // The extra character is for the line end, which CsvRowRoom does not include.
    char* const end = writeCsvRowFields(out.room(CsvRowRoom + 1), row);
    *end = '\n';
    out.commit(end + 1);
  }
}

void appendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    // Doubles the quote: a,"b" comes out as "a,""b""".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

CsvRowRecords::CsvRowRecords(std::int64_t line) {
  // The last byte is held back for the comma. A 64-bit number takes at most 20 characters with its
  // sign, so the conversion cannot run out of room in 32.
  const auto written = std::to_chars(prefix_.data(), prefix_.data() + prefix_.size() - 1, line);
  *written.ptr = ',';
  prefixSize_ = static_cast<std::size_t>(written.ptr + 1 - prefix_.data());
}

void CsvRowRecords::append(OutputBuffer& out, const ScheduleRowFigures& row) const {
  // The prefix, the fields, the empty error field and the line end.
  constexpr std::size_t MostRoom = PrefixCapacity + CsvRowRoom + 2;
  static_assert(MostRoom <= OutputBuffer::MaxRoom);
  char* const record = out.room(MostRoom);
  std::memcpy(record, prefix_.data(), PrefixCapacity);
  char* at = writeCsvRowFields(record + prefixSize_, row);
  *at++ = ',';
  *at++ = '\n';
  out.commit(at);
}

std::unique_ptr<BatchRecords> makeCsvBatchRecords(bool schedule) {
  if (schedule) return std::make_unique<CsvScheduleRecords>();
  return std::make_unique<CsvTotalsRecords>();
}

}  // namespace qv
