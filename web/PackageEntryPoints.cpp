// The npm package's entry points: thin C functions over the command line's
// own units (the number fields' reader, LoanFigures, the CSV form's row
// writer, the record fields and the batch command), so that JavaScript gets
// the very texts the command line prints. Results go back in a Result that
// the caller makes once and hands to every call: the figures' texts in one
// run of characters with the end of each, or a JSON text of the problem, or
// a batch's output bytes and status.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/CsvWriter.h"
#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"
#include "cli/LoanMessages.h"
#include "cli/NumberField.h"
#include "cli/RecordFields.h"

namespace {

using nlohmann::json;

// A buffer whose storage only grows: each call writes it from the start in
// place, and room made once is never cleared again.
template <typename T>
class ReusedBuffer {
 public:
  void clear() { size_ = 0; }
  // Room for `count` more items at the end, to be taken with `grow`.
  T* room(std::size_t count) {
    if (size_ + count > items_.size()) items_.resize(std::max(2 * items_.size(), size_ + count));
    return items_.data() + size_;
  }
  void grow(std::size_t count) { size_ += count; }
  void append(const T* items, std::size_t count) {
    std::copy(items, items + count, room(count));
    grow(count);
  }
  const T* data() const { return items_.data(); }
  std::size_t size() const { return size_; }

 private:
  std::vector<T> items_;
  std::size_t size_ = 0;
};

struct Result {
  // The figures' texts one after another, each followed by a line end; or
  // the batch's output bytes.
  ReusedBuffer<char> texts;
  // Where each text ends in `texts`: JavaScript cuts them out with no
  // search of its own, which would cost it more than the figures cost here.
  ReusedBuffer<std::int32_t> ends;
  // The problem, when there is one; the batch's status.
  std::string json;
  // The loan of the last call, kept for the next: entering a loan anew
  // costs less than making the engine.
  qv::LoanFigures loan;

  void clear() {
    texts.clear();
    ends.clear();
    json.clear();
  }
  void addText(std::string_view text) {
    texts.append(text.data(), text.size());
    const auto end = static_cast<std::int32_t>(texts.size());
    ends.append(&end, 1);
    texts.append("\n", 1);
  }
};

// What an entry point hands back: the figures' texts, or a problem's JSON.
enum class Answer : int { Figures = 0, Problem = 1 };

std::string jsonText(const json& value) {
  // A message may quote bytes of the input that are not UTF-8.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An argument that the number reader refused.
struct ArgumentProblem {
  const char* name;
  std::string_view given;
  qv::FieldReading reading;
};

// The arguments read as the command line reads them into `loan`; the first
// refused one otherwise. Nothing here allocates or needs a destructor, so
// emscripten's exceptions cost the calls nothing.
std::optional<ArgumentProblem> readLoan(const char* amount, const char* rate, const char* months,
                                        const char* payment, qv::TypedLoan& loan) {
  const std::array<std::pair<const char*, const char*>, 4> arguments = {
      {{amount, "amount"}, {rate, "rate"}, {months, "months"}, {payment, "payment"}}};
  std::array<qv::Extended, 4> values{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto [text, name] = arguments[i];
    if (text == nullptr) continue;
    const qv::FieldReading reading = qv::readNumberField(text);
    if (!reading.ok()) return ArgumentProblem{name, text, reading};
    values[i] = reading.value;
  }
  loan.amount = values[0];
  loan.rate = values[1];
  loan.months = values[2];
  if (payment != nullptr)
    loan.payment = values[3];
  else
    loan.payment.reset();
  return std::nullopt;
}

json argumentProblem(const ArgumentProblem& problem) {
  return {{"argument", problem.name},
          {"message", std::string(problem.name) + " " +
                          qv::describeFieldProblem(problem.given, problem.reading)}};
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
bool enterLoan(Result* result, const char* amount, const char* rate, const char* months,
               const char* payment) {
  qv::TypedLoan typed;
  if (const auto problem = readLoan(amount, rate, months, payment, typed)) {
    result->json = jsonText({{"problem", argumentProblem(*problem)}});
    return false;
  }
  if (result->loan.enter(typed) != qv::LoanOutcome::Figures) {
    result->json = jsonText({{"problem", loanProblem(result->loan)}});
    return false;
  }
  return true;
}

// The rows as the CSV form writes them, a line each, and for each the
// month's number and where each field ends, written in place: a row costs
// no call but the writer's. Kept out of its caller, whose destructors would
// make every call here one that catches exceptions, and so one by way of
// JavaScript (emscripten's exceptions).
[[gnu::noinline]] void writeRows(qv::LoanFigures& loan, ReusedBuffer<char>& rows,
                                 ReusedBuffer<std::int32_t>& ends) {
  constexpr std::size_t LineRoom = qv::CsvRowRoom + 1;
  // The month's number, then the four ends.
  constexpr std::size_t RowNumbers = 1 + std::tuple_size_v<qv::CsvFieldEnds>;
  qv::ScheduleRowFigures row;
  qv::CsvFieldEnds fieldEnds;
  while (loan.nextRow(row)) {
    char* const line = rows.room(LineRoom);
    std::int32_t* const numbers = ends.room(RowNumbers);
    const char* const start = rows.data();
    char* const end = qv::writeCsvRowFields(line, row, fieldEnds);
    *end = '\n';
    numbers[0] = row.month;
    for (std::size_t i = 0; i < fieldEnds.size(); ++i)
      numbers[1 + i] = static_cast<std::int32_t>(fieldEnds[i] - start);
    rows.grow(static_cast<std::size_t>(end + 1 - line));
    ends.grow(RowNumbers);
  }
}

}  // namespace

extern "C" {

Result* qv_result_new() { return new Result; }
void qv_result_free(Result* result) { delete result; }
// 0: the texts; 1: the ends (a count of 32-bit numbers); 2: the JSON text.
const void* qv_result_data(const Result* result, int which) {
  if (which == 1) return result->ends.data();
  return which == 0 ? result->texts.data() : result->json.data();
}
std::size_t qv_result_size(const Result* result, int which) {
  if (which == 1) return result->ends.size();
  return which == 0 ? result->texts.size() : result->json.size();
}

// The payment's text, or {"problem": ...}.
Answer qv_payment(Result* result, const char* amount, const char* rate, const char* months) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, nullptr)) return Answer::Problem;
  result->addText(qv::plainNumber(result->loan.summary().payment.view()));
  return Answer::Figures;
}

// The rows as the CSV form writes them, four texts each (with the month's
// number before their ends), then the payment and the totals' four texts; or {"problem": ...,
// "payment"} with the rows before a stop in the middle of the table. `payment` may be null.
Answer qv_schedule(Result* result, const char* amount, const char* rate, const char* months,
                   const char* payment) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, payment)) return Answer::Problem;
  qv::LoanFigures& loan = result->loan;
  writeRows(loan, result->texts, result->ends);
  const std::string_view paymentText = qv::plainNumber(loan.summary().payment.view());
  if (loan.outcome() != qv::LoanOutcome::Figures) {
    result->json =
        jsonText({{"problem", loanProblem(loan)}, {"payment", std::string(paymentText)}});
    return Answer::Problem;
  }
  result->addText(paymentText);
  const qv::LoanTotals totals = loan.totals();
  for (const auto& field : qv::TotalsFields)
    result->addText(plainFigure(field.form, *field.figure(totals)));
  return Answer::Figures;
}

// The batch command on the input bytes, through files of the in-memory file
// system: its output bytes as the texts, and {"status", "failedLines",
// "finished": whether it read all of the input and wrote every record,
// "errors": what it wrote to standard error}. `format`: 0 CSV, 1 JSON lines.
void qv_batch(Result* result, const char* input, std::size_t size, int schedule, int format,
              double lineOffset) {
  result->clear();
  constexpr const char* InputPath = "/tmp/batch-input";
  constexpr const char* OutputPath = "/tmp/batch-output";
  constexpr const char* ErrorPath = "/tmp/batch-errors";
  if (!writeAll(InputPath, input, size)) {
    result->json = jsonText({{"status", 1},
                             {"failedLines", 0},
                             {"finished", false},
                             {"errors", "the input could not be stored"}});
    return;
  }
  qv::BatchOptions options;
  options.file = InputPath;
  options.schedule = schedule != 0;
  options.format = format == 1 ? qv::BatchFormat::Jsonl : qv::BatchFormat::Csv;
  options.lineOffset = static_cast<std::int64_t>(lineOffset);
  const int output = ::open(OutputPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errors = ::open(ErrorPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const qv::BatchOutcome outcome = qv::runBatch(options, qv::CommandStreams{-1, output, errors});
  ::close(output);
  ::close(errors);
  const std::string written = readAll(OutputPath);
  result->texts.append(written.data(), written.size());
  result->json = jsonText({{"status", static_cast<int>(outcome.status)},
                           {"failedLines", outcome.failedLines},
                           {"finished", outcome.finished},
                           {"errors", readAll(ErrorPath)}});
  ::unlink(InputPath);
  ::unlink(OutputPath);
  ::unlink(ErrorPath);
}

}  // extern "C"
