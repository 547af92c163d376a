// The single-loan commands: `payment` and `schedule`.
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/CsvWriter.h"
#include "cli/FigureForms.h"
#include "cli/JsonWriter.h"
#include "cli/LoanMessages.h"
#include "cli/NumberField.h"
#include "cli/TextWriter.h"

namespace qv {
namespace {

// Reads one argument; on a problem keeps its message and gives false, and
// after one problem reads no more.
bool readArgument(const std::string& text, const char* name, Extended& value, bool& usageError,
                  std::string& message) {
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
  TypedLoan loan;
  bool usageError = false;
  readArgument(arguments.amount, "AMOUNT", loan.amount, usageError, message);
  readArgument(arguments.rate, "RATE", loan.rate, usageError, message);
  readArgument(arguments.months, "MONTHS", loan.months, usageError, message);
  if (arguments.payment) {
    Extended payment = 0;
    if (readArgument(*arguments.payment, "--payment", payment, usageError, message))
      loan.payment = payment;
  }
  if (usageError) return std::nullopt;
  return loan;
}

ExitStatus reportLoanProblem(const CommandStreams& streams, const LoanFigures& loan) {
  reportMessage(streams, loanProblemMessage(loan));
  return ExitStatus::Failed;
}

// The arguments' loan entered; or the status of the problem, reported.
std::optional<ExitStatus> enterLoan(const LoanArguments& arguments, std::string_view command,
                                    const CommandStreams& streams, LoanFigures& loan) {
  std::string message;
  const std::optional<TypedLoan> typed = readLoanArguments(arguments, message);
  if (!typed) return reportUsageError(streams, command, message);
  if (loan.enter(*typed) != LoanOutcome::Figures) return reportLoanProblem(streams, loan);
  return std::nullopt;
}

}  // namespace

ExitStatus runPaymentCommand(const LoanArguments& arguments, const CommandStreams& streams) {
  LoanFigures loan;
  if (const auto refused = enterLoan(arguments, "payment", streams, loan)) return *refused;
  OutputBuffer out(streams.output);
  out.append(plainNumber(loan.summary().payment.view()));
  out.append('\n');
  return finishOutput(out, streams, ExitStatus::Written);
}

ExitStatus runScheduleCommand(const LoanArguments& arguments, ScheduleFormat format,
                              const CommandStreams& streams) {
  LoanFigures loan;
  if (const auto refused = enterLoan(arguments, "schedule", streams, loan)) return *refused;
  OutputBuffer out(streams.output);
  switch (format) {
    case ScheduleFormat::Text: writeTextSchedule(out, loan); break;
    case ScheduleFormat::Csv: writeCsvSchedule(out, loan); break;
    case ScheduleFormat::Json: writeJsonSchedule(out, loan); break;
  }
  // A stop in the middle of the table: the rows before it are written, as
  // the screens show them before the error.
  if (loan.outcome() != LoanOutcome::Figures) {
    const ExitStatus written = finishOutput(out, streams, ExitStatus::Failed);
    if (!out.failed()) reportLoanProblem(streams, loan);
    return written;
  }
  return finishOutput(out, streams, ExitStatus::Written);
}

}  // namespace qv
