// The npm package's entry points: thin C functions over the command line's
// own units (the number fields' reader, LoanFigures, the CSV form's row
// writer, the record fields and the batch command), so that JavaScript gets
// the very texts the command line prints. Results go back in a Result that
// the caller makes once and hands to every call: the figures' texts in one
// run of characters with the end of each, or a JSON text of the problem, or
// a batch's output bytes and status.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/BatchRun.h"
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
  // A schedule's rows as the engine's values, a column each, one after
  // another: the balance, the interest and the interest to date (doubles),
  // then the months (32-bit numbers), so that JavaScript copies them out in
  // one piece; and how many rows there are.
  ReusedBuffer<double> columns;
  ReusedBuffer<std::int32_t> months;
  std::size_t rowCount = 0;
  // The problem, when there is one.
  std::string json;
  // The loan of the last call, kept for the next: entering a loan anew
  // costs less than making the engine.
  qv::LoanFigures loan;

  void clear() {
    texts.clear();
    ends.clear();
    columns.clear();
    rowCount = 0;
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

// The rows as the engine's values, a column each, written in place: room
// for the most rows a schedule has (its month is a 16-bit number) is made
// once, and the columns are moved together at the end, the months (kept in
// `months` meanwhile) after the doubles. Kept out of its caller as
// writeRows is.
[[gnu::noinline]] std::size_t writeRowValues(qv::LoanFigures& loan, ReusedBuffer<double>& columns,
                                             ReusedBuffer<std::int32_t>& months) {
  constexpr std::size_t MostRows = std::numeric_limits<std::int16_t>::max();
  double* const balance = columns.room(4 * MostRows);
  double* const interest = balance + MostRows;
  double* const interestToDate = interest + MostRows;
  std::int32_t* const month = months.room(MostRows);
  std::size_t count = 0;
  qv::ScheduleRowValues row;
  while (loan.nextRow(row)) {
    balance[count] = row.balance;
    interest[count] = row.interest;
    interestToDate[count] = row.interestToDate;
    month[count] = row.month;
    ++count;
  }
  std::copy_n(interest, count, balance + count);
  std::copy_n(interestToDate, count, balance + 2 * count);
  std::memcpy(balance + 3 * count, month, count * sizeof *month);
  columns.grow(3 * count + (count + 1) / 2);
  return count;
}

}  // namespace

extern "C" {

Result* qv_result_new() { return new Result; }
void qv_result_free(Result* result) { delete result; }
// 0: the texts; 1: the ends (a count of 32-bit numbers); 2: the JSON text;
// 3: the rows' values in columns (a count of rows).
const void* qv_result_data(const Result* result, int which) {
  switch (which) {
    case 0: return result->texts.data();
    case 1: return result->ends.data();
    case 3: return result->columns.data();
    default: return result->json.data();
  }
}
std::size_t qv_result_size(const Result* result, int which) {
  switch (which) {
    case 0: return result->texts.size();
    case 1: return result->ends.size();
    case 3: return result->rowCount;
    default: return result->json.size();
  }
}

// The payment's text, or {"problem": ...}.
Answer qv_payment(Result* result, const char* amount, const char* rate, const char* months) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, nullptr)) return Answer::Problem;
  result->addText(qv::plainNumber(result->loan.summary().payment.view()));
  return Answer::Figures;
}

// The rows as the CSV form writes them, four texts each (with the month's
// number before their ends), or with `numbers` as the engine's values in
// columns; then the payment and the totals' four texts; or {"problem": ...,
// "payment"} with the rows before a stop in the middle of the table. `payment` may be null.
Answer qv_schedule(Result* result, const char* amount, const char* rate, const char* months,
                   const char* payment, int numbers) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, payment)) return Answer::Problem;
  qv::LoanFigures& loan = result->loan;
  if (numbers != 0)
    result->rowCount = writeRowValues(loan, result->columns, result->months);
  else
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

// A batch fed its input by JavaScript as it comes, its output taken in
// pieces: the command line's records, with memory flat in the input's size.
// A failure (memory that cannot be had) ends the session with its message;
// nothing escapes to JavaScript but the answer.
struct BatchSession {
  explicit BatchSession(const qv::BatchOptions& options) : out(output), run(options) {}
  qv::LineSource lines = qv::LineSource::fed();
  std::string output;
  qv::OutputBuffer out;
  qv::BatchRun run;
  std::span<char> room;
  std::string problem;
};

// `format`: 0 CSV, 1 JSON lines. Null when there is no memory for it.
BatchSession* qv_batch_open(int schedule, int format, double lineOffset) {
  qv::BatchOptions options;
  options.schedule = schedule != 0;
  options.format = format == 1 ? qv::BatchFormat::Jsonl : qv::BatchFormat::Csv;
  options.lineOffset = static_cast<std::int64_t>(lineOffset);
  try {
    return new BatchSession(options);
  } catch (...) {
    return nullptr;
  }
}
void qv_batch_close(BatchSession* session) { delete session; }

// Where the next input goes, and how much fits there.
char* qv_batch_room(BatchSession* session) {
  session->room = session->lines.room();
  return session->room.data();
}
std::size_t qv_batch_room_size(const BatchSession* session) { return session->room.size(); }

// What a feed did: the input wants more; the output passed the mark (take
// it and feed nothing to go on); every record is written; or it failed.
enum class FeedAnswer : int { NeedMore = 0, Paused = 1, Ended = 2, Failed = 3 };

// `count` more bytes of input in the room, `ended` when no more will come;
// the records they make, until the output has `pauseAfter` more bytes.
FeedAnswer qv_batch_feed(BatchSession* session, std::size_t count, int ended, double pauseAfter) {
  try {
    session->lines.add(count);
    if (ended != 0) session->lines.endInput();
    const qv::BatchProgress progress =
        session->run.readLines(session->lines, session->out,
                               session->out.taken() + static_cast<std::uint64_t>(pauseAfter));
    session->out.flush();
    switch (progress) {
      case qv::BatchProgress::NeedMore: return FeedAnswer::NeedMore;
      case qv::BatchProgress::Paused: return FeedAnswer::Paused;
      case qv::BatchProgress::Ended: return FeedAnswer::Ended;
      case qv::BatchProgress::Refused:
        session->problem = session->run.refusal();
        return FeedAnswer::Failed;
      case qv::BatchProgress::ReadError: break;
    }
    session->problem = "the input could not be read";
  } catch (const std::bad_alloc&) {
    session->problem = "out of memory";
  } catch (...) {
    session->problem = "an unexpected failure";
  }
  return FeedAnswer::Failed;
}

const char* qv_batch_problem(const BatchSession* session) { return session->problem.c_str(); }
const char* qv_batch_output(const BatchSession* session) { return session->output.data(); }
std::size_t qv_batch_output_size(const BatchSession* session) { return session->output.size(); }
// The output taken: its room is kept for the next.
void qv_batch_take_output(BatchSession* session) { session->output.clear(); }
double qv_batch_failed_lines(const BatchSession* session) {
  return static_cast<double>(session->run.failedLines());
}

}  // extern "C"
