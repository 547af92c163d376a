// `batch`: one loan a line in, one record per loan (or per month) out, in
// input order, streaming through fixed buffers.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstring>

#include "app/Commands.h"
#include "app/FigureForms.h"
#include "app/LineSource.h"
#include "app/LoanMessages.h"
#include "app/NumberField.h"
#include "app/OutputBuffer.h"
#include "app/ScheduleWriters.h"

namespace qv {
namespace {

constexpr const char* ProgramPrefix = "quorvandelite: ";
constexpr const char* TotalsHeader =
    "line,amount,rate,months,payment,last_payment,total_payments,total_interest,error\n";
constexpr const char* ScheduleHeader = "line,month,balance,interest,interest_to_date,error\n";

// These three bytes are compared with the very start of the input only, in runBatchCommand.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The order is that of the fields in a line: isHeader compares by index and readFields takes the
// name for its message by index. The names must stay in lower case, since sameWord folds only the
// text it is given.
constexpr std::array<const char*, 4> FieldNames = {"amount", "rate", "months", "payment"};
constexpr std::size_t MaxFields = FieldNames.size();

// The carriage return counts as a blank, so a CR left at the end of a line can't spoil the last
// word of a header or make an empty line look filled.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only `text` is folded, and only A to Z, whatever the locale; `word` must already be in lower
// case or it never matches.
bool sameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// The line's fields; `count` may exceed MaxFields (only the first are kept).
struct Fields {
  std::array<std::string_view, MaxFields> text;
  std::size_t count = 0;
};

// Cuts at each comma with no regard for quotes. The views point into `line`, so they are good only
// while its characters are. An empty line gives one empty field, and "1000,12,12," gives four, the
// last of them empty.
Fields splitFields(std::string_view line) {
  Fields fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    // At the last field `comma` is npos, and substr then takes all that is left. Fields past the
    // fourth are counted but not stored, so the message can still give their true number.
    if (fields.count < MaxFields) fields.text[fields.count] = line.substr(0, comma);
    ++fields.count;
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// amount,rate,months[,payment] in words, in either case.
bool isHeader(const Fields& fields) {
  if (fields.count < 3 || fields.count > MaxFields) return false;
  for (std::size_t i = 0; i < fields.count; ++i)
    if (!sameWord(trimmed(fields.text[i]), FieldNames[i])) return false;
  return true;
}

// The longest 64-bit value takes 20 characters with its sign, so 24 always hold it and the result
// of to_chars needs no check.
void appendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendFree(std::string& out, const FigureText& freeText) {
  out.append(plainNumber(freeText.view()));
}

// The records of one format; each writes a whole record into `out`.
class Records {
 public:
  explicit Records(const BatchOptions& options) : options_(options) {}

  void header(std::string& out) const {
    if (options_.format == BatchFormat::Csv)
      out.append(options_.schedule ? ScheduleHeader : TotalsHeader);
  }

  // A line that never became a loan, or the stop that ended its rows.
  void problem(std::string& out, std::int64_t line, std::string_view message) const {
    // A JSON error record has the same form with and without the schedule; only the CSV one
    // depends on the columns.
    if (options_.format == BatchFormat::Jsonl) {
      out.append("{\"line\":");
      appendInteger(out, line);
      out.append(",\"error\":{\"reason\":");
      appendJsonString(out, message);
      out.append("}}\n");
      return;
    }
    appendInteger(out, line);
    // The commas leave the columns between `line` and `error` empty. The schedule header has six
    // columns, so five commas; the totals header has nine, so eight. A column added to a header
    // needs one more comma here.
    out.append(options_.schedule ? ",,,,," : ",,,,,,,,");
    appendCsvField(out, message);
    out.push_back('\n');
  }

  // A loan: its figures (and rows), or as far as it got and its error.
  void loan(OutputBuffer& out, std::int64_t line, LoanFigures& loan) {
    // The format is decided first because jsonl deals with the schedule option itself, while CSV
    // has a separate writer for each layout.
    if (options_.format == BatchFormat::Jsonl) {
      jsonl(out, line, loan);
    } else if (options_.schedule) {
      csvSchedule(out, line, loan);
    } else {
      csvTotals(out.text(), line, loan);
    }
  }

 private:
  // The loan run to its end with no row texts; its totals, when it got there.
  static LoanTotals totalsOf(LoanFigures& loan) {
    // The outcome is tested before and after the run, since a loan can be refused on entry or stop
    // on its way. In both cases empty totals come back, so a caller must look at the outcome again
    // before it writes them.
    if (loan.outcome() != LoanOutcome::Figures) return {};
    loan.runToTotals();
    if (loan.outcome() != LoanOutcome::Figures) return {};
    return loan.totals();
  }

  void csvTotals(std::string& out, std::int64_t line, LoanFigures& loan) {
    // The loan is run to its end before anything is written: the record has room for either the
    // totals or the error, and only the final outcome tells which.
    const LoanTotals totals = totalsOf(loan);
    appendInteger(out, line);
    out.push_back(',');
    if (loan.summaryShown()) {
      const LoanSummary& summary = loan.summary();
      appendFree(out, summary.amount);
      out.push_back(',');
      appendFree(out, summary.rate);
      out.push_back(',');
      appendFree(out, summary.months);
      out.push_back(',');
      // A payment that isn't shown leaves its column empty, but the comma after it is still
      // written to keep the later columns in place.
      if (loan.paymentShown()) appendFree(out, summary.payment);
      out.push_back(',');
    } else {
      // Four commas for the empty amount, rate, months and payment, the same number as the branch
      // above writes.
      out.append(",,,,");
    }
    if (loan.outcome() == LoanOutcome::Figures) {
      appendFree(out, totals.lastPayment);
      out.push_back(',');
      appendFree(out, totals.totalPayments);
      out.push_back(',');
      appendFree(out, totals.totalInterest);
      // This comma ends total_interest and leaves the error column empty.
      out.append(",\n");
      return;
    }
    // Three commas for the three empty totals, so the message lands in the ninth column: 1 + 4 + 3
    // = 8 commas come before it.
    out.append(",,,");
    appendCsvField(out, loanProblemMessage(loan));
    out.push_back('\n');
  }

  void csvSchedule(OutputBuffer& out, std::int64_t line, LoanFigures& loan) {
    ScheduleRowView row;
    if (loan.outcome() == LoanOutcome::Figures) {
      const CsvScheduleRecords records(line);
      while (loan.nextRowView(row)) records.append(out, row);
    }
    // Tested again because nextRowView ends both at the last month and at a stop. A stopped loan
    // keeps the rows it has and gets one error record after them; a refused loan gets the error
    // record alone.
    if (loan.outcome() != LoanOutcome::Figures) problem(out.text(), line, loanProblemMessage(loan));
  }

  void jsonl(OutputBuffer& out, std::int64_t line, LoanFigures& loan) {
    std::string& text = out.text();
    text.append("{\"line\":");
    appendInteger(text, line);
    if (loan.summaryShown()) {
      text.append(",\"loan\":{");
      appendJsonLoan(text, loan.summary());
      text.push_back('}');
    }
    if (loan.paymentShown()) {
      text.append(",\"payment\":");
      appendJsonNumber(text, plainNumber(loan.summary().payment.view()));
    }
    LoanTotals totals;
    if (options_.schedule && loan.outcome() == LoanOutcome::Figures) {
      ScheduleRow row;
      out.text().append(",\"rows\":[");
      for (bool first = true; loan.nextRow(row); first = false) {
        if (!first) out.text().push_back(',');
        appendJsonRow(out.text(), row);
        out.endRecord();
      }
      out.text().push_back(']');
      // Rows that ended in a stop have no totals to ask for. The outcome is looked at once more
      // below, and the record then closes with either "totals" or "error", never both.
      if (loan.outcome() == LoanOutcome::Figures) totals = loan.totals();
    } else {
      totals = totalsOf(loan);
    }
    if (loan.outcome() == LoanOutcome::Figures) {
      out.text().append(",\"totals\":");
      appendJsonTotals(out.text(), totals);
    } else {
      out.text().append(",\"error\":");
      appendJsonProblem(out.text(), loan);
    }
    out.text().append("}\n");
  }

  // Held by reference, so the options must outlive the Records object.
  const BatchOptions& options_;
};

// Reads a line's fields into a loan; on a problem gives the message.
bool readFields(const Fields& fields, TypedLoan& loan, std::string& message) {
  if (fields.count < 3 || fields.count > MaxFields) {
    message = "has " + std::to_string(fields.count) + (fields.count == 1 ? " field" : " fields") +
              "; a loan is amount,rate,months or amount,rate,months,payment";
    return false;
  }
  // The values are gathered here first and the loan is changed only when every field has been
  // read, so a bad line leaves `loan` as it was.
  std::array<Extended, MaxFields> values{};
  for (std::size_t i = 0; i < fields.count; ++i) {
    const FieldReading reading = readNumberField(fields.text[i]);
    if (!reading.ok()) {
      message = "field " + std::to_string(i + 1) + " (" + FieldNames[i] + ") " +
                describeFieldProblem(fields.text[i], reading);
      return false;
    }
    values[i] = reading.value;
  }
  loan.amount = values[0];
  loan.rate = values[1];
  loan.months = values[2];
  // The caller uses one TypedLoan for all lines. Without the reset, a line of three fields after
  // one of four would keep the payment of the earlier line.
  loan.payment.reset();
  if (fields.count == MaxFields) loan.payment = values[3];
  return true;
}

ExitStatus reportFailure(const CommandStreams& streams, const std::string& what, int error) {
  writeMessage(streams.error, ProgramPrefix + what + ": " + std::strerror(error) + "\n");
  return ExitStatus::Failed;
}

// Closes only a descriptor it opened itself; the stream given for "-" stays open for its owner.
// Copying is barred because two copies would close the same descriptor twice.
class InputFile {
 public:
  InputFile(const BatchOptions& options, const CommandStreams& streams) {
    if (options.file == "-") {
      fd_ = streams.input;
    } else {
      fd_ = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
      owned_ = fd_ >= 0;
    }
  }
  ~InputFile() {
    if (owned_) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace

ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams) {
  const InputFile input(options, streams);
  if (input.fd() < 0) return reportFailure(streams, "cannot open " + options.file, errno);

  LineSource lines(input.fd());
  OutputBuffer out(streams.output);
  Records records(options);
  LoanFigures loan;
  TypedLoan typed;
  std::string message;
  // At offset 0 this writes the CSV header even when the input turns out to be empty. For JSONL it
  // adds nothing.
  if (options.lineOffset == 0) records.header(out.text());
  bool headerPossible = options.lineOffset == 0;
  std::int64_t failedLines = 0;

  for (;;) {
    std::string_view line;
    const LineStatus status = lines.next(line);
    if (status == LineStatus::End) break;
    if (status == LineStatus::ReadError) {
      // The records of the lines before the error are written first, then the error is reported.
      out.flush();
      return reportFailure(streams, "cannot read " + options.file, lines.error());
    }
    // Every line read counts, also blank lines and comments. With an offset of 10000 the first
    // line of this input is number 10001.
    const std::int64_t number = options.lineOffset + lines.lineNumber();
    if (status == LineStatus::TooLong) {
      records.problem(out.text(), number,
                      "is longer than " + std::to_string(MaxBatchLineLength) + " characters");
      ++failedLines;
      headerPossible = false;
      out.endRecord();
      continue;
    }
    // A spreadsheet may start its CSV file with the UTF-8 byte order mark.
    if (lines.lineNumber() == 1 && options.lineOffset == 0 && line.starts_with(Utf8ByteOrderMark))
      line.remove_prefix(Utf8ByteOrderMark.size());
    const std::string_view content = trimmed(line);
    // These lines leave headerPossible alone, so a header may also follow comments or blank lines.
    if (content.empty() || content.front() == '#') continue;
    const Fields fields = splitFields(line);
    if (headerPossible) {
      // Only the first line with content can be a header; the same words further down are read as
      // a loan.
      headerPossible = false;
      if (isHeader(fields)) continue;
    }
    if (!readFields(fields, typed, message)) {
      records.problem(out.text(), number, message);
      ++failedLines;
    } else {
      loan.enter(typed);
      records.loan(out, number, loan);
      // The outcome after the last row: the schedule too may stop.
      if (loan.outcome() != LoanOutcome::Figures) ++failedLines;
    }
    out.endRecord();
    // Once the output has failed, more input is of no use. finishOutput below reports the failure.
    if (out.failed()) break;
  }

  // A failed write is reported instead of the count of failed lines, whose message sends the user
  // to records that may not have been written.
  if (finishOutput(out, streams, ExitStatus::Written) != ExitStatus::Written)
    return ExitStatus::Failed;
  if (failedLines > 0) {
    writeMessage(streams.error, ProgramPrefix + std::to_string(failedLines) +
                                    (failedLines == 1 ? " line" : " lines") +
                                    " failed; the records say why\n");
    return ExitStatus::Failed;
  }
  return ExitStatus::Written;
}

}  // namespace qv
