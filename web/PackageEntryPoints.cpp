// The npm package's entry points: thin C functions over the command line's
// own units (the number fields' reader, LoanFigures, the CSV form's row
// writer, the record fields and the batch command), so that JavaScript gets
// the very texts the command line prints. Results go back in a Result that
// the caller makes once and hands to every call: the figures' texts in one
// run of characters with where each starts and ends, or the rows' numbers
// in columns, or a JSON text of the problem. The fields' names come from
// the record fields, once, in the package's own naming: JavaScript takes
// every figure and column by its name.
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
  // The figures' texts one after another, each followed by a line end.
  ReusedBuffer<char> texts;
  // Where each text ends in `texts`: JavaScript cuts them out with no
  // search of its own, which would cost it more than the figures cost here.
  ReusedBuffer<std::int32_t> ends;
  // A schedule's rows as the engine's values, a column for each of the
  // row's fields one after another (ColumnPlaces), so that JavaScript
  // copies them out in one piece; and how many rows there are.
  ReusedBuffer<double> columns;
  std::size_t rowCount = 0;
  // The whole numbers' columns while the rows come.
  ReusedBuffer<std::int32_t> wholes;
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
  // Where the next texts start: after the place noted here.
  void addStart() {
    const auto before = static_cast<std::int32_t>(texts.size()) - 1;
    ends.append(&before, 1);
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
  std::string_view name;
  std::string_view given;
  qv::FieldReading reading;
};

// The arguments read as the command line reads them into `loan`; the first
// refused one otherwise. Nothing here allocates or needs a destructor, so
// emscripten's exceptions cost the calls nothing.
std::optional<ArgumentProblem> readLoan(const char* amount, const char* rate, const char* months,
                                        const char* payment, qv::TypedLoan& loan) {
  const std::array<const char*, qv::TypedLoanFields.size()> arguments = {amount, rate, months,
                                                                         payment};
  std::array<qv::Extended, qv::TypedLoanFields.size()> values{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const char* text = arguments[i];
    if (text == nullptr) continue;
    const qv::FieldReading reading = qv::readNumberField(text);
    if (!reading.ok()) return ArgumentProblem{qv::TypedLoanFields[i].names.package, text, reading};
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
  const std::string name(problem.name);
  return {{"argument", name},
          {"message", name + " " + qv::describeFieldProblem(problem.given, problem.reading)}};
}

// Why the loan has no (more) figures: the problem's fields that the package
// shows, under its names.
json loanProblem(const qv::LoanFigures& loan) {
  const qv::Problem problem(loan);
  json fields = json::object();
  for (const qv::ProblemField& field : qv::ProblemFields) {
    if (!qv::problemHas(field.package.when, problem)) continue;
    json& value = fields[std::string(field.package.name)];
    if (field.form == qv::FieldForm::Integer)
      value = field.integer(problem);
    else
      value = field.text(problem);
  }
  return fields;
}

// A loan's figure in its plain form.
std::string plainFigure(const qv::LoanField& field, const qv::LoanResult& result) {
  std::string text;
  qv::appendPlainFigure(text, field.form, field.text(result)->view());
  return text;
}

// The package's names of a field list, in its order.
template <typename Field, std::size_t N>
json packageNames(const std::array<Field, N>& fields) {
  json names = json::array();
  for (const Field& field : fields) names.push_back(std::string(field.names.package));
  return names;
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
// month's number, where the line starts (the place before it) and where
// each field ends, written in place: a row costs no call but the writer's.
// Kept out of its caller, whose destructors would make every call here one
// that catches exceptions, and so one by way of JavaScript (emscripten's
// exceptions).
[[gnu::noinline]] void writeRows(qv::LoanFigures& loan, ReusedBuffer<char>& rows,
                                 ReusedBuffer<std::int32_t>& ends) {
  constexpr std::size_t LineRoom = qv::CsvRowRoom + 1;
  constexpr std::size_t RowNumbers = 2 + std::tuple_size_v<qv::CsvFieldEnds>;
  qv::ScheduleRowFigures row;
  qv::CsvFieldEnds fieldEnds;
  while (loan.nextRow(row)) {
    char* const line = rows.room(LineRoom);
    std::int32_t* const numbers = ends.room(RowNumbers);
    const char* const start = rows.data();
    char* const end = qv::writeCsvRowFields(line, row, fieldEnds);
    *end = '\n';
    numbers[0] = static_cast<std::int32_t>(row.month);
    numbers[1] = static_cast<std::int32_t>(line - start) - 1;
    for (std::size_t i = 0; i < fieldEnds.size(); ++i)
      numbers[2 + i] = static_cast<std::int32_t>(fieldEnds[i] - start);
    rows.grow(static_cast<std::size_t>(end + 1 - line));
    ends.grow(RowNumbers);
  }
}

// The columns of the rows' values, one after another: a money field's in
// dollars (doubles), then a field's in the free format (the month) as
// whole numbers (32-bit, which after the doubles leave none unaligned),
// each kind in the order of the row's fields. A column's place is in bytes
// per row: column i starts at ColumnPlaces[i] times the rows' count.
constexpr bool inDollars(const qv::RowField& field) { return field.form == qv::FieldForm::Masked; }
constexpr std::size_t DollarColumns =
    static_cast<std::size_t>(std::count_if(qv::RowFields.begin(), qv::RowFields.end(), inDollars));
constexpr std::size_t WholeColumns = qv::RowFields.size() - DollarColumns;
// Each column's number among those of its kind.
constexpr auto ColumnOfItsKind = [] {
  std::array<std::size_t, qv::RowFields.size()> column{};
  std::size_t dollars = 0;
  std::size_t wholes = 0;
  for (std::size_t i = 0; i < column.size(); ++i)
    column[i] = inDollars(qv::RowFields[i]) ? dollars++ : wholes++;
  return column;
}();
constexpr auto ColumnPlaces = [] {
  std::array<std::size_t, qv::RowFields.size()> place{};
  for (std::size_t i = 0; i < place.size(); ++i)
    place[i] = inDollars(qv::RowFields[i])
                   ? sizeof(double) * ColumnOfItsKind[i]
                   : sizeof(double) * DollarColumns + sizeof(std::int32_t) * ColumnOfItsKind[i];
  return place;
}();
constexpr std::size_t ColumnBytes =
    sizeof(double) * DollarColumns + sizeof(std::int32_t) * WholeColumns;

// The most rows a schedule has: its month is a 16-bit number.
constexpr std::size_t MostRows = std::numeric_limits<std::int16_t>::max();

// Row `count`'s value of field I, in its column's room (a column of each
// kind every MostRows values). The field is known when compiling, so a row
// costs its stores.
template <std::size_t I>
void storeRowValue(const qv::ScheduleRowValues& row, std::size_t count, double* dollars,
                   std::int32_t* wholes) {
  constexpr qv::RowField Field = qv::RowFields[I];
  if constexpr (inDollars(Field))
    dollars[ColumnOfItsKind[I] * MostRows + count] = Field.value(row);
  else
    wholes[ColumnOfItsKind[I] * MostRows + count] = static_cast<std::int32_t>(Field.value(row));
}

template <std::size_t... I>
void storeRowValues(const qv::ScheduleRowValues& row, std::size_t count, double* dollars,
                    std::int32_t* wholes, std::index_sequence<I...>) {
  (storeRowValue<I>(row, count, dollars, wholes), ...);
}

// The rows as the engine's values, a column each, written in place: room
// for the most rows is made once, and the columns are moved together at
// the end, the whole numbers (kept in `wholes` meanwhile) after the
// doubles. Kept out of its caller as writeRows is.
[[gnu::noinline]] std::size_t writeRowValues(qv::LoanFigures& loan, ReusedBuffer<double>& columns,
                                             ReusedBuffer<std::int32_t>& wholeRoom) {
  double* const dollars =
      columns.room(DollarColumns * MostRows + (WholeColumns * MostRows + 1) / 2);
  std::int32_t* const wholes = wholeRoom.room(WholeColumns * MostRows);
  std::size_t count = 0;
  qv::ScheduleRowValues row;
  while (loan.nextRow(row))
    storeRowValues(row, count++, dollars, wholes, std::make_index_sequence<qv::RowFields.size()>{});
  // Each column moves down to its place: never onto values not yet moved.
  for (std::size_t k = 1; k < DollarColumns; ++k)
    std::copy_n(dollars + k * MostRows, count, dollars + k * count);
  auto* const wholesAt = reinterpret_cast<std::int32_t*>(dollars + DollarColumns * count);
  for (std::size_t k = 0; k < WholeColumns; ++k)
    std::memcpy(wholesAt + k * count, wholes + k * MostRows, count * sizeof *wholes);
  columns.grow(DollarColumns * count + (WholeColumns * count + 1) / 2);
  return count;
}

}  // namespace

extern "C" {

Result* qv_result_new() { return new Result; }
void qv_result_free(Result* result) { delete result; }
// The parts of a result, by the numbers JavaScript asks for them with: the
// texts; the ends (a count of 32-bit numbers); the JSON text; the rows'
// values in columns (a count of rows).
enum class ResultPart : int { Texts = 0, Ends = 1, Json = 2, Columns = 3 };

const void* qv_result_data(const Result* result, ResultPart which) {
  switch (which) {
    case ResultPart::Texts: return result->texts.data();
    case ResultPart::Ends: return result->ends.data();
    case ResultPart::Columns: return result->columns.data();
    default: return result->json.data();
  }
}
std::size_t qv_result_size(const Result* result, ResultPart which) {
  switch (which) {
    case ResultPart::Texts: return result->texts.size();
    case ResultPart::Ends: return result->ends.size();
    case ResultPart::Columns: return result->rowCount;
    default: return result->json.size();
  }
}

// The names of the fields that the calls hand over, in their order:
// {"row": a schedule's row, "figures": what follows the rows (the payment,
// then the totals), "columns": each row field's column's place in bytes per
// row, "columnBytes": a row's bytes in all of the columns}.
void qv_field_names(Result* result) {
  result->clear();
  json places = json::object();
  for (std::size_t i = 0; i < qv::RowFields.size(); ++i)
    places[std::string(qv::RowFields[i].names.package)] = ColumnPlaces[i];
  result->json = jsonText(
      {{"row", packageNames(qv::RowFields)},
       {"figures", packageNames(qv::joinFields(std::array{qv::PaymentField}, qv::TotalsFields))},
       {"columns", places},
       {"columnBytes", ColumnBytes}});
}

// The payment's text, or {"problem": ...}.
Answer qv_payment(Result* result, const char* amount, const char* rate, const char* months) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, nullptr)) return Answer::Problem;
  result->addText(plainFigure(qv::PaymentField, qv::LoanResult{result->loan}));
  return Answer::Figures;
}

// The rows as the CSV form writes them (the fields of "row" in
// qv_field_names), or with `numbers` as the engine's values in columns;
// then the "figures" after them, each text's start and end noted; or
// {"problem": ..., "payment"} with the rows before a stop in the middle of
// the table. `payment` may be null.
Answer qv_schedule(Result* result, const char* amount, const char* rate, const char* months,
                   const char* payment, int numbers) {
  result->clear();
  if (!enterLoan(result, amount, rate, months, payment)) return Answer::Problem;
  qv::LoanFigures& loan = result->loan;
  if (numbers != 0)
    result->rowCount = writeRowValues(loan, result->columns, result->wholes);
  else
    writeRows(loan, result->texts, result->ends);
  const std::string paymentText = plainFigure(qv::PaymentField, qv::LoanResult{loan});
  if (loan.outcome() != qv::LoanOutcome::Figures) {
    result->json = jsonText({{"problem", loanProblem(loan)},
                             {std::string(qv::PaymentField.names.package), paymentText}});
    return Answer::Problem;
  }
  result->addStart();
  result->addText(paymentText);
  const qv::LoanTotals totals = loan.totals();
  for (const qv::LoanField& field : qv::TotalsFields)
    result->addText(plainFigure(field, qv::LoanResult{loan, &totals}));
  return Answer::Figures;
}

// A batch fed its input by JavaScript as it comes, its output taken in
// pieces: the command line's records, with memory flat in the input's size.
// A failure (memory that cannot be had) ends the session with its message;
// nothing escapes to JavaScript but the answer.
struct BatchSession {
  explicit BatchSession(const qv::BatchOptions& options)
      : out(output), run(options), lines(run.fedLines()) {}
  std::string output;
  qv::OutputBuffer out;
  qv::BatchRun run;
  qv::LineSource lines;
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
// it and feed nothing to go on); every record is written; or it failed
// (qv_batch_problem says why), or the memory it needed could not be had.
enum class FeedAnswer : int { NeedMore = 0, Paused = 1, Ended = 2, Failed = 3, OutOfMemory = 4 };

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
    return FeedAnswer::OutOfMemory;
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
