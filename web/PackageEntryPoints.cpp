// The npm package's entry points: thin C functions over the command line's
// own units (the number fields' reader, LoanFigures, the record fields and
// the batch command), so that JavaScript gets the very texts the command
// line prints. Results go back in a Result that the caller makes and frees:
// a JSON text of the figures or of the problem, and for a batch its output
// bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/CsvWriter.h"
#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"
#include "cli/LoanMessages.h"
#include "cli/NumberField.h"
#include "cli/OutputBuffer.h"
#include "cli/RecordFields.h"
#include "screen/ErrorStop.h"

namespace {

using nlohmann::json;

struct Result {
  std::string json;
  std::string output;  // the batch's output bytes
};

std::string jsonText(const json& value) {
  // A message may quote bytes of the input that are not UTF-8.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The argument read as the command line reads it; its problem otherwise.
std::optional<qv::Extended> readArgument(const char* text, const char* name, json& problem) {
  const std::string given(text);
  const qv::FieldReading reading = qv::readNumberField(given);
  if (reading.ok()) return reading.value;
  problem = {{"argument", name},
             {"message", std::string(name) + " " + qv::describeFieldProblem(given, reading)}};
  return std::nullopt;
}

std::optional<qv::TypedLoan> readLoan(const char* amount, const char* rate, const char* months,
                                      const char* payment, json& problem) {
  qv::TypedLoan loan;
  const auto a = readArgument(amount, "amount", problem);
  if (!a) return std::nullopt;
  const auto r = readArgument(rate, "rate", problem);
  if (!r) return std::nullopt;
  const auto m = readArgument(months, "months", problem);
  if (!m) return std::nullopt;
  loan.amount = *a;
  loan.rate = *r;
  loan.months = *m;
  if (payment != nullptr) {
    const auto p = readArgument(payment, "payment", problem);
    if (!p) return std::nullopt;
    loan.payment = *p;
  }
  return loan;
}

// Why the loan has no (more) figures: the stop with its number and
// location, or the entry screen's refusal, and the command line's message.
json loanProblem(const qv::LoanFigures& loan) {
  json problem = {{"message", qv::loanProblemMessage(loan)}};
  switch (loan.outcome()) {
    case qv::LoanOutcome::Stopped:
      problem["errorNumber"] = static_cast<int>(loan.stop().error.number);
      problem["location"] = loan.stop().error.location;
      problem["month"] = loan.stop().month;
      problem["stop"] = qv::stopText(loan.stop());
      break;
    case qv::LoanOutcome::AmountBelowOne: problem["refusal"] = "amountBelowOne"; break;
    case qv::LoanOutcome::AmountTooLarge: problem["refusal"] = "amountTooLarge"; break;
    case qv::LoanOutcome::Figures: break;
  }
  return problem;
}

std::string plainFigure(qv::FigureForm form, const qv::FigureText& text) {
  std::string field;
  qv::appendPlainFigure(field, form, text.view());
  return field;
}

// The whole of a file of the in-memory file system.
std::string readAll(const char* path) {
  std::string bytes;
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

bool writeAll(const char* path, const char* bytes, std::size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    ok = written > 0;
    if (ok) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  return ::close(fd) == 0 && ok;
}

// The arguments' loan entered; false, with {"problem": ...} as the result,
// when they are wrong or the entry refuses or stops it.
bool enterLoan(Result* result, qv::LoanFigures& loan, const char* amount, const char* rate,
               const char* months, const char* payment) {
  json problem;
  const auto typed = readLoan(amount, rate, months, payment, problem);
  if (!typed) {
    result->json = jsonText({{"problem", problem}});
    return false;
  }
  if (loan.enter(*typed) != qv::LoanOutcome::Figures) {
    result->json = jsonText({{"problem", loanProblem(loan)}});
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

Result* qv_result_new() { return new Result; }
void qv_result_free(Result* result) { delete result; }
// 0: the JSON text; 1: the batch's output.
const char* qv_result_data(const Result* result, int which) {
  return which == 0 ? result->json.data() : result->output.data();
}
std::size_t qv_result_size(const Result* result, int which) {
  return which == 0 ? result->json.size() : result->output.size();
}

// {"payment": text} or {"problem": ...}.
void qv_payment(Result* result, const char* amount, const char* rate, const char* months) {
  qv::LoanFigures loan;
  if (!enterLoan(result, loan, amount, rate, months, nullptr)) return;
  result->json =
      jsonText({{"payment", std::string(qv::plainNumber(loan.summary().payment.view()))}});
}

// {"payment", "totals": {...}} or {"problem": ...}, and the rows as the CSV
// form writes them (its header line first) in the output, the rows before a
// stop included. `payment` may be null.
void qv_schedule(Result* result, const char* amount, const char* rate, const char* months,
                 const char* payment) {
  qv::LoanFigures loan;
  if (!enterLoan(result, loan, amount, rate, months, payment)) return;
  constexpr const char* RowsPath = "/tmp/schedule-rows";
  const int rows = ::open(RowsPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  {
    qv::OutputBuffer out(rows);
    qv::writeCsvSchedule(out, loan);
    out.flush();
  }
  ::close(rows);
  result->output = readAll(RowsPath);
  ::unlink(RowsPath);
  json answer = {{"payment", std::string(qv::plainNumber(loan.summary().payment.view()))}};
  if (loan.outcome() != qv::LoanOutcome::Figures) {
    answer["problem"] = loanProblem(loan);
  } else {
    const qv::LoanTotals totals = loan.totals();
    json fields = json::object();
    for (const auto& field : qv::TotalsFields)
      fields[std::string(field.name)] = plainFigure(field.form, *field.figure(totals));
    answer["totals"] = std::move(fields);
  }
  result->json = jsonText(answer);
}

// The batch command on the input bytes, through files of the in-memory file
// system: {"status", "errors": what it wrote to standard error}, and its
// output bytes. `format`: 0 CSV, 1 JSON lines.
void qv_batch(Result* result, const char* input, std::size_t size, int schedule, int format,
              double lineOffset) {
  constexpr const char* InputPath = "/tmp/batch-input";
  constexpr const char* OutputPath = "/tmp/batch-output";
  constexpr const char* ErrorPath = "/tmp/batch-errors";
  if (!writeAll(InputPath, input, size)) {
    result->json = jsonText({{"status", 1}, {"errors", "the input could not be stored"}});
    return;
  }
  qv::BatchOptions options;
  options.file = InputPath;
  options.schedule = schedule != 0;
  options.format = format == 1 ? qv::BatchFormat::Jsonl : qv::BatchFormat::Csv;
  options.lineOffset = static_cast<std::int64_t>(lineOffset);
  const int output = ::open(OutputPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errors = ::open(ErrorPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const qv::ExitStatus status =
      qv::runBatchCommand(options, qv::CommandStreams{-1, output, errors});
  ::close(output);
  ::close(errors);
  result->output = readAll(OutputPath);
  result->json = jsonText({{"status", static_cast<int>(status)}, {"errors", readAll(ErrorPath)}});
  ::unlink(InputPath);
  ::unlink(OutputPath);
  ::unlink(ErrorPath);
}

}  // extern "C"
