/*
 * Writes loans as comma-separated text: one loan's table, or the records of a batch, which start
 * with the input line number and end with an error field. Headers, totals and problem records are
 * appended to the buffer's record string, while schedule rows are written straight into space
 * taken with room and handed over with commit. Header names and columns come from the same field
 * lists, which keeps them in step. A batch schedule pulls rows until the loan gives no more and
 * only then looks at its outcome.
 */
#include "cli/CsvWriter.h"

#include <charconv>
#include <cstring>

#include "cli/BatchRecords.h"
#include "cli/LoanMessages.h"
#include "cli/RecordFields.h"

namespace qv {
namespace {

// "name,name,...", the names of a field list.
template <typename Source, std::size_t N>
void appendNames(std::string& out, const std::array<RecordField<Source>, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    out.append(fields[i].name);
  }
}

// "field,field,...": the plain forms of a record's figures, an empty field
// where the record has none.
template <typename Source, std::size_t N>
void appendFields(std::string& out, const std::array<RecordField<Source>, N>& fields,
                  const Source& source) {
  for (std::size_t i = 0; i < N; ++i) {
    const RecordField<Source>& field = fields[i];
    // The comma goes in before the figure is looked up, so a missing figure still keeps its
    // column.
    if (i > 0) out.push_back(',');
    if (const FigureText* figure = field.figure(source))
      appendPlainFigure(out, field.form, figure->view());
  }
}

// The records of `batch`: the line number, a field list, the error.
template <typename Source, std::size_t N>
class CsvBatchRecords : public BatchRecords {
 public:
  explicit CsvBatchRecords(const std::array<RecordField<Source>, N>& fields) : fields_(fields) {}

  void header(OutputBuffer& out) const override {
    std::string& record = out.record();
    record.append("line,");
    appendNames(record, fields_);
    record.append(",error\n");
  }

  void problem(OutputBuffer& out, std::int64_t line, std::string_view message) const override {
    std::string& record = out.record();
    appendInteger(record, line);
    record.append(N, ',');
    record.push_back(',');
    appendCsvField(record, message);
    record.push_back('\n');
  }

 protected:
  void loanRecord(OutputBuffer& out, std::int64_t line, const Source& source,
                  const LoanFigures& loan) const {
    std::string& record = out.record();
    appendInteger(record, line);
    record.push_back(',');
    appendFields(record, fields_, source);
    record.push_back(',');
    if (loan.outcome() != LoanOutcome::Figures) appendCsvField(record, loanProblemMessage(loan));
    record.push_back('\n');
  }

 private:
  // Held by reference, so the list must outlive this object; the derived classes pass lists that
  // are constants of the namespace.
  const std::array<RecordField<Source>, N>& fields_;
};

class CsvTotalsRecords final : public CsvBatchRecords<LoanResult, LoanResultFields.size()> {
 public:
  CsvTotalsRecords() : CsvBatchRecords(LoanResultFields) {}
  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    // Taken before the record is built, so that loanRecord reads the outcome as it stands after
    // this call.
    const LoanTotals totals = loan.totalsAtEnd();
    loanRecord(out, line, LoanResult{loan, totals}, loan);
  }
};

class CsvScheduleRecords final : public CsvBatchRecords<ScheduleRowView, RowFields.size()> {
 public:
  CsvScheduleRecords() : CsvBatchRecords(RowFields) {}
  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) const override {
    ScheduleRowFigures row;
    const CsvRowRecords records(line);
    while (loan.nextRow(row)) records.append(out, row);
    // Rows already written stay. A loan that stops midway is followed by a problem record with the
    // same line number, so a reader must check the error field of the last record too.
    if (loan.outcome() != LoanOutcome::Figures) problem(out, line, loanProblemMessage(loan));
  }
};

// The row's fields; with NoteEnds, where each ends too (at its comma, and
// the last at the row's end).
template <bool NoteEnds>
char* writeRowFields(char* at, const ScheduleRowFigures& row, CsvFieldEnds* ends) {
  constexpr std::size_t Fields = RowFields.size();
  // A row in cents holds its month as a number and the other fields in cents, so the month is
  // written first and cents[i] belongs to field i + 1. An amount of 920417 cents becomes
  // "9204.17". Other rows go through their screen texts.
  if (row.inCents) {
    at = writePlainWhole(at, static_cast<std::uint32_t>(row.month));
    for (std::size_t i = 0; i + 1 < Fields; ++i) {
      if constexpr (NoteEnds) (*ends)[i] = at;
      *at++ = ',';
      at = writePlainCents(at, row.cents[i]);
    }
  } else {
    for (std::size_t i = 0; i < Fields; ++i) {
      if (i > 0) {
        if constexpr (NoteEnds) (*ends)[i - 1] = at;
        *at++ = ',';
      }
      const std::string_view text = RowFields[i].figure(row.texts)->view();
      at = RowFields[i].form == FigureForm::Free ? writePlainNumber(at, text)
                                                 : writePlainMasked(at, text);
    }
  }
  // The loops note an end only where a comma follows, so the last field's end is noted here.
  if constexpr (NoteEnds) (*ends)[Fields - 1] = at;
  return at;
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
