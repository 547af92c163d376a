// The single-loan commands: `payment` and `schedule`.
#include "app/Commands.h"
#include "app/FigureForms.h"
#include "app/LoanMessages.h"
#include "app/NumberField.h"
#include "app/OutputBuffer.h"
#include "app/ScheduleWriters.h"

namespace qv {
namespace {

constexpr const char* ProgramPrefix = "quorvandelite: ";

// Reads one argument; on a problem keeps its message and gives false, and
// after one problem reads no more.
bool readArgument(const std::string& text, const char* name, Extended& value, bool& usageError,
                  std::string& message) {
  // The flag is shared by all the calls for one loan, so the message is that of the first bad
  // argument and later ones can't overwrite it.
  if (usageError) return false;
  const FieldReading reading = readNumberField(text);
  if (!reading.ok()) {
    usageError = true;
    message = std::string(name) + " " + describeFieldProblem(text, reading);
    return false;
  }
  value = reading.value;
  return true;
}

// The loan's numbers, or the usage error that names the argument.
std::optional<TypedLoan> readLoanArguments(const LoanArguments& arguments, std::string& message) {
  // The results of the first three calls are ignored, since usageError gathers them. The order of
  // the calls decides which problem is named: with a bad rate and bad months, it is RATE.
  TypedLoan loan;
  bool usageError = false;
  readArgument(arguments.amount, "AMOUNT", loan.amount, usageError, message);
  readArgument(arguments.rate, "RATE", loan.rate, usageError, message);
  readArgument(arguments.months, "MONTHS", loan.months, usageError, message);
  if (arguments.payment) {
    // Read into a local first, so loan.payment holds a value only when one was given and could be
    // read.
    Extended payment = 0;
    if (readArgument(*arguments.payment, "--payment", payment, usageError, message))
      loan.payment = payment;
  }
  if (usageError) return std::nullopt;
  return loan;
}

ExitStatus reportLoanProblem(const CommandStreams& streams, const LoanFigures& loan) {
  writeMessage(streams.error, ProgramPrefix + loanProblemMessage(loan) + "\n");
  return ExitStatus::Failed;
}

void writeText(OutputBuffer& out, LoanFigures& loan) {
  // One object goes through the heading, the rows and the totals, so what it keeps carries over
  // from each part to the next.
  ScreenLines lines;
  appendTextHeading(out.text(), lines, loan.summary());
  ScheduleRow row;
  while (loan.nextRow(row)) {
    appendTextRow(out.text(), lines, row);
    out.endRecord();
  }
  // After a stop the text ends with the last row. The caller reports the reason on the error
  // stream.
  if (loan.outcome() != LoanOutcome::Figures) return;
  const LoanTotals totals = loan.totals();
  // The outcome is tested again after totals() is called, so totals are printed only if the loan
  // still has its figures.
  if (loan.outcome() == LoanOutcome::Figures) appendTextTotals(out.text(), lines, totals);
}

// Has neither totals nor an error column, unlike the batch records; a stop shows only in the error
// message and the exit status.
void writeCsv(OutputBuffer& out, LoanFigures& loan) {
  out.append("month,balance,interest,interest_to_date\n");
  ScheduleRow row;
  while (loan.nextRow(row)) {
    appendCsvRow(out.text(), row);
    out.text().push_back('\n');
    out.endRecord();
  }
}

void writeJson(OutputBuffer& out, LoanFigures& loan) {
  std::string& text = out.text();
  text.append("{\"loan\":{");
  appendJsonLoan(text, loan.summary());
  text.append("},\n \"payment\":");
  appendJsonNumber(text, plainNumber(loan.summary().payment.view()));
  text.append(",\n \"rows\":[");
  ScheduleRow row;
  // The comma goes before each row but the first, because the last row isn't known until nextRow
  // gives false.
  for (bool first = true; loan.nextRow(row); first = false) {
    out.text().append(first ? "\n  " : ",\n  ");
    appendJsonRow(out.text(), row);
    out.endRecord();
  }
  // The list is closed after a stop too, so the output stays one complete JSON object, with
  // "error" in the place of "totals".
  out.text().append("\n ],\n ");
  LoanTotals totals;
  if (loan.outcome() == LoanOutcome::Figures) totals = loan.totals();
  if (loan.outcome() == LoanOutcome::Figures) {
    out.text().append("\"totals\":");
    appendJsonTotals(out.text(), totals);
  } else {
    out.text().append("\"error\":");
    appendJsonProblem(out.text(), loan);
  }
  out.text().append("}\n");
}

}  // namespace

ExitStatus runPaymentCommand(const LoanArguments& arguments, const CommandStreams& streams) {
  std::string message;
  const auto typed = readLoanArguments(arguments, message);
  // A text that is no number gives status 2; numbers that the calculator refuses give 1 below.
  // Neither writes anything to the output.
  if (!typed) return reportUsageError(streams, "payment", message);
  LoanFigures loan;
  if (loan.enter(*typed) != LoanOutcome::Figures) return reportLoanProblem(streams, loan);
  OutputBuffer out(streams.output);
  out.append(plainNumber(loan.summary().payment.view()));
  out.append('\n');
  return finishOutput(out, streams, ExitStatus::Written);
}

ExitStatus runScheduleCommand(const LoanArguments& arguments, ScheduleFormat format,
                              const CommandStreams& streams) {
  std::string message;
  const auto typed = readLoanArguments(arguments, message);
  if (!typed) return reportUsageError(streams, "schedule", message);
  LoanFigures loan;
  // A loan refused here leaves the output empty in every format, without even a CSV header or a
  // JSON error.
  if (loan.enter(*typed) != LoanOutcome::Figures) return reportLoanProblem(streams, loan);

  OutputBuffer out(streams.output);
  switch (format) {
    case ScheduleFormat::Text: writeText(out, loan); break;
    case ScheduleFormat::Csv: writeCsv(out, loan); break;
    case ScheduleFormat::Json: writeJson(out, loan); break;
  }
  // A stop in the middle of the table: the rows before it are written, as
  // the screens show them before the error.
  if (loan.outcome() != LoanOutcome::Figures) {
    // The rows are flushed before the message is written. If that write fails, finishOutput has
    // already reported it and the loan's own problem is left out; the status is Failed either way.
    const ExitStatus written = finishOutput(out, streams, ExitStatus::Failed);
    if (!out.failed()) reportLoanProblem(streams, loan);
    return written;
  }
  return finishOutput(out, streams, ExitStatus::Written);
}

}  // namespace qv
