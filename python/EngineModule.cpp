// The Python module's engine, quorvandelite._engine: thin calls over the
// command line's own units (the number reader, LoanFigures, the CSV form's
// plain figures, the record fields, the batch run), so that Python gets the
// very texts and values the command line prints. Problems come back as
// data (a dict under the records' names), which the package's Python side
// raises as its exceptions. The frames' work and the batch's run go without
// the interpreter's lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/BatchRun.h"
#include "cli/Commands.h"
#include "cli/FigureForms.h"
#include "cli/LineSource.h"
#include "cli/LoanFigures.h"
#include "cli/NumberField.h"
#include "cli/OutputBuffer.h"
#include "cli/OutputFormats.h"
#include "cli/RecordFields.h"
#include "python/LoanFrames.h"
#include "python/ScheduleTextFrame.h"

namespace py = pybind11;

namespace {

using qv::python::Frame;
using qv::python::FrameColumn;
using qv::python::LoanColumn;
using qv::python::LoanColumns;
using qv::python::TextColumn;

py::str nameOf(std::string_view name) { return {name.data(), name.size()}; }

// The problem's fields that the records show, under their names, and the
// whole message and an entry's refusal, under the names the package gives
// them (the records have none for them).
py::dict problemData(const qv::Problem& problem) {
  py::dict data;
  for (const qv::ProblemField& field : qv::ProblemFields) {
    const qv::ProblemFieldShown& shown = field.records.name.empty() ? field.package : field.records;
    if (!qv::problemHas(shown.when, problem)) continue;
    if (field.form == qv::FieldForm::Integer)
      data[nameOf(shown.name)] = field.integer(problem);
    else
      data[nameOf(shown.name)] = field.text(problem);
  }
  return data;
}

// The loan of the arguments read as the command line reads them, or the
// problem of the first one refused: {"argument": its name, "message": ...}.
std::optional<py::dict> readLoan(const std::array<std::optional<std::string>, 4>& arguments,
                                 qv::TypedLoan& loan) {
  std::array<qv::Extended, qv::TypedLoanFields.size()> values{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!arguments[i]) continue;
    const qv::FieldReading reading = qv::readNumberField(*arguments[i]);
    if (!reading.ok()) {
      const std::string name(qv::TypedLoanFields[i].names.records);
      py::dict problem;
      problem["argument"] = name;
      problem["message"] = name + " " + qv::describeFieldProblem(*arguments[i], reading);
      return problem;
    }
    values[i] = reading.value;
  }
  loan.amount = values[0];
  loan.rate = values[1];
  loan.months = values[2];
  if (arguments[3]) loan.payment = values[3];
  return std::nullopt;
}

// A loan's figure in its plain form, or None.
py::object plainFigure(const qv::LoanField& field, const qv::LoanResult& result) {
  const qv::FigureText* text = field.text(result);
  if (text == nullptr) return py::none();
  std::string plain;
  qv::appendPlainFigure(plain, field.form, text->view());
  return py::str(plain);
}

// {"problem": ...} for the arguments' loan refused or stopped at its entry.
std::optional<py::dict> enterLoan(qv::LoanFigures& loan,
                                  const std::array<std::optional<std::string>, 4>& arguments) {
  qv::TypedLoan typed;
  if (auto problem = readLoan(arguments, typed)) {
    py::dict answer;
    answer["problem"] = *problem;
    return answer;
  }
  if (loan.enter(typed) != qv::LoanOutcome::Figures) {
    py::dict answer;
    answer["problem"] = problemData(qv::Problem(loan));
    return answer;
  }
  return std::nullopt;
}

// {"payment": text} or {"problem": ...}.
py::dict payment(std::string amount, std::string rate, std::string months) {
  qv::LoanFigures loan;
  if (auto problem = enterLoan(loan, {amount, rate, months, std::nullopt})) return *problem;
  py::dict answer;
  answer[nameOf(qv::PaymentField.names.records)] = plainFigure(qv::PaymentField, {loan});
  return answer;
}

// {"payment", "rows": [{field: text}], "totals": {field: text}}, or
// {"problem": ...} with, for a stop in the table, the payment and the rows
// before it.
py::dict schedule(std::string amount, std::string rate, std::string months,
                  std::optional<std::string> paymentText) {
  qv::LoanFigures loan;
  if (auto problem = enterLoan(loan, {amount, rate, months, paymentText})) return *problem;
  std::vector<py::str> names;
  for (const qv::RowField& field : qv::RowFields) names.push_back(nameOf(field.names.records));
  py::list rows;
  qv::ScheduleRowFigures row;
  std::array<char, qv::FigureText::Capacity + 16> room;
  while (loan.nextRow(row)) {
    py::dict fields;
    for (std::size_t i = 0; i < qv::RowFields.size(); ++i) {
      const qv::RowField& field = qv::RowFields[i];
      const char* end = row.inCents ? qv::writePlainRowWhole(room.data(), field, row)
                                    : qv::writePlainRowText(room.data(), field, row.texts);
      fields[names[i]] = py::str(room.data(), static_cast<std::size_t>(end - room.data()));
    }
    rows.append(std::move(fields));
  }
  py::dict answer;
  answer[nameOf(qv::PaymentField.names.records)] = plainFigure(qv::PaymentField, {loan});
  answer[nameOf(qv::RowsMember)] = rows;
  if (loan.outcome() != qv::LoanOutcome::Figures) {
    answer["problem"] = problemData(qv::Problem(loan));
    return answer;
  }
  const qv::LoanTotals totals = loan.totals();
  py::dict totalFigures;
  for (const qv::LoanField& field : qv::TotalsFields)
    totalFigures[nameOf(field.names.records)] = plainFigure(field, {loan, &totals});
  if (loan.outcome() != qv::LoanOutcome::Figures) {
    answer["problem"] = problemData(qv::Problem(loan));
    return answer;
  }
  answer[nameOf(qv::TotalsMember)] = totalFigures;
  return answer;
}

// --- The frames ---

// A frame's column handed over from Python: a float64 or int64 array, or a
// sequence of texts and Nones. Read with the lock held, before the work.
LoanColumn loanColumn(const py::handle& given, std::size_t count, std::string_view name,
                      const py::object& pandasMissing, std::vector<py::array>& keep) {
  LoanColumn column;
  if (given.is_none()) return column;
  const auto wrongLength = [&] {
    throw py::value_error("column " + std::string(name) + " has a length other than the loans'");
  };
  if (py::isinstance<py::array>(given)) {
    const auto array = given.cast<py::array>();
    if (static_cast<std::size_t>(array.size()) != count) wrongLength();
    if (array.dtype().kind() == 'f') {
      auto values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
      column.kind = LoanColumn::Kind::Doubles;
      column.doubles = values.data();
      keep.push_back(values);
      return column;
    }
    if (array.dtype().kind() == 'i' || array.dtype().kind() == 'u') {
      auto values =
          py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
      column.kind = LoanColumn::Kind::Integers;
      column.integers = values.data();
      keep.push_back(values);
      return column;
    }
    if (array.dtype().kind() != 'O' && array.dtype().kind() != 'U')
      throw py::type_error("column " + std::string(name) + " must hold numbers or texts");
  }
  const py::sequence texts = given.cast<py::sequence>();
  if (texts.size() != count) wrongLength();
  column.kind = LoanColumn::Kind::Texts;
  column.texts.resize(count);
  column.missing.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const py::object item = texts[i];
    if (py::isinstance<py::str>(item)) {
      column.texts[i] = item.cast<std::string>();
    } else if (py::isinstance<py::bool_>(item)) {
      throw py::type_error("column " + std::string(name) + " holds a bool");
    } else if (py::isinstance<py::int_>(item)) {
      column.texts[i] = py::str(item).cast<std::string>();
    } else if (py::isinstance<py::float_>(item)) {
      const double value = item.cast<double>();
      if (value != value)
        column.missing[i] = 1;
      else
        column.texts[i] = py::repr(item).cast<std::string>();
    } else if (item.is_none() || item.is(pandasMissing)) {
      column.missing[i] = 1;
    } else {
      throw py::type_error("column " + std::string(name) + " must hold numbers or texts, not " +
                           py::str(py::type::of(item).attr("__name__")).cast<std::string>());
    }
  }
  return column;
}

// A vector's storage handed to numpy, which frees it with the array.
template <typename T, typename Allocator>
py::array arrayOf(std::vector<T, Allocator>&& values) {
  using Values = std::vector<T, Allocator>;
  auto* owned = new Values(std::move(values));
  py::capsule free(owned, [](void* p) { delete static_cast<Values*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

py::array textArray(const TextColumn& column) {
  const std::size_t count = column.ends.size();
  py::array texts(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(count)});
  auto* items = static_cast<PyObject**>(texts.mutable_data());
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t end = column.ends[i];
    // The texts are ASCII: made in place, with no decoding.
    PyObject* item = nullptr;
    if (column.missing[i] != 0) {
      item = Py_NewRef(Py_None);
    } else {
      const auto size = static_cast<Py_ssize_t>(end - start);
      item = PyUnicode_New(size, 127);
      if (item != nullptr)
        std::memcpy(PyUnicode_1BYTE_DATA(item), column.chars.data() + start,
                    static_cast<std::size_t>(size));
    }
    if (item == nullptr) throw py::error_already_set();
    Py_XDECREF(items[i]);
    items[i] = item;
    start = end;
  }
  return texts;
}

// {name: array} in the columns' order: float64 (NaN where missing), int64,
// (int64 values, bool mask) where some may be missing, or objects (str, None).
py::dict frameData(Frame&& frame) {
  py::dict data;
  for (FrameColumn& column : frame.columns) {
    const py::str name = nameOf(column.name);
    switch (column.kind) {
      case FrameColumn::Kind::Doubles: data[name] = arrayOf(std::move(column.doubles)); break;
      case FrameColumn::Kind::Integers:
        if (!column.nullable) {
          data[name] = arrayOf(std::move(column.integers));
        } else {
          py::array_t<bool> mask(static_cast<py::ssize_t>(column.missing.size()));
          std::copy(column.missing.begin(), column.missing.end(), mask.mutable_data());
          data[name] = py::make_tuple(arrayOf(std::move(column.integers)), mask);
        }
        break;
      case FrameColumn::Kind::Texts: data[name] = textArray(column.texts); break;
    }
  }
  return data;
}

// The loans' columns of `given`, `count` loans each; `keep` holds the
// arrays that they point into. `missing`: the value that stands for a
// missing one besides None (pandas.NA).
LoanColumns loanColumns(const py::dict& given, std::size_t count, const py::object& missing,
                        std::vector<py::array>& keep) {
  LoanColumns loans;
  loans.count = count;
  for (const std::string_view name : qv::python::loanColumnNames()) {
    const py::str key = nameOf(name);
    loans.columns.push_back(loanColumn(given.contains(key) ? py::handle(given[key]) : py::none(),
                                       count, name, missing, keep));
  }
  return loans;
}

// The frame that `work` makes without the lock, handed to numpy.
template <typename Work>
py::dict unlockedFrame(Work work) {
  Frame frame;
  {
    py::gil_scoped_release unlocked;
    frame = work();
  }
  return frameData(std::move(frame));
}

py::dict totalsFrameOf(const py::dict& given, std::size_t count, bool texts,
                       const py::object& missing) {
  std::vector<py::array> keep;
  const LoanColumns loans = loanColumns(given, count, missing, keep);
  return unlockedFrame([&] { return qv::python::totalsFrame(loans, texts); });
}

// The schedule's values in columns made without the lock; its texts made
// into Python strings a chunk of rows at a time, with no column of every
// text on the way.
py::dict scheduleFrameOf(const py::dict& given, std::size_t count, bool texts,
                         const py::object& missing) {
  std::vector<py::array> keep;
  const LoanColumns loans = loanColumns(given, count, missing, keep);
  if (texts) return qv::python::scheduleTextFrame(loans);
  return unlockedFrame([&] { return qv::python::scheduleFrame(loans); });
}

// --- The batch ---

qv::BatchFormat batchFormat(const std::string& name) {
  for (const auto& [formatName, format] : qv::BatchFormatNames)
    if (formatName == name) return format;
  throw py::value_error("format must be " + qv::formatList(qv::BatchFormatNames) + ", not \"" +
                        name + "\"");
}

// The command line's batch fed its input in pieces, its output handed to a
// Python callable a piece at a time (at least OutputPiece bytes, but for
// the last), so that memory stays flat.
class PythonBatch {
 public:
  static constexpr std::uint64_t OutputPiece = std::uint64_t{1} << 20;

  explicit PythonBatch(const qv::BatchOptions& options)
      : out_(output_), run_(options), lines_(run_.fedLines()) {}

  // Feeds `data`, handing on the output as it comes.
  void feed(const py::buffer& data, const py::object& write) {
    const py::buffer_info info = data.request();
    const char* bytes = static_cast<const char*>(info.ptr);
    const auto size = static_cast<std::size_t>(info.size * info.itemsize);
    for (std::size_t at = 0; at < size;) {
      const std::span<char> room = lines_.room();
      const std::size_t count = std::min(room.size(), size - at);
      std::copy(bytes + at, bytes + at + count, room.data());
      at += count;
      lines_.add(count);
      run(write);
    }
  }

  // The input's end: the last records, then the count of failed lines.
  std::int64_t end(const py::object& write) {
    lines_.endInput();
    run(write);
    out_.flush();
    hand(write);
    return run_.failedLines();
  }

 private:
  void run(const py::object& write) {
    for (;;) {
      qv::BatchProgress progress;
      {
        py::gil_scoped_release unlocked;
        progress = run_.readLines(lines_, out_, handed_ + OutputPiece);
        if (progress == qv::BatchProgress::Paused) out_.flush();
      }
      if (progress == qv::BatchProgress::Refused) throw py::value_error("input: " + run_.refusal());
      if (progress != qv::BatchProgress::Paused) return;
      hand(write);
    }
  }
  void hand(const py::object& write) {
    if (output_.empty()) return;
    write(py::bytes(output_.data(), output_.size()));
    output_.clear();
    handed_ = out_.taken();
  }

  std::string output_;
  qv::OutputBuffer out_;
  qv::BatchRun run_;
  qv::LineSource lines_;
  // How much output was handed on: the next piece goes once OutputPiece
  // more has come, over as many feeds as it takes.
  std::uint64_t handed_ = 0;
};

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The calculator's engine: the command line's figures, texts and records.";

  py::list loanFields;
  for (const std::string_view name : qv::python::loanColumnNames()) loanFields.append(nameOf(name));
  m.attr("LOAN_FIELDS") = py::tuple(loanFields);
  m.attr("MAX_LINE_OFFSET") = qv::MaxLineOffset;
  m.attr("LOAN_PLACE_COLUMN") = nameOf(qv::python::LoanPlaceColumn);
  m.attr("MESSAGE_COLUMN") = nameOf(qv::ProblemMessage.package.name);

  m.def("payment", &payment, py::arg("amount"), py::arg("rate"), py::arg("months"));
  m.def("schedule", &schedule, py::arg("amount"), py::arg("rate"), py::arg("months"),
        py::arg("payment"));
  m.def("totals_frame", &totalsFrameOf, py::arg("columns"), py::arg("count"), py::arg("text"),
        py::arg("missing"));
  m.def("schedule_frame", &scheduleFrameOf, py::arg("columns"), py::arg("count"), py::arg("text"),
        py::arg("missing"));
  m.def("money_text", &qv::python::plainMoneyText, py::arg("value"));

  py::class_<PythonBatch>(m, "Batch")
      .def(py::init([](bool schedule, const std::string& format, std::int64_t lineOffset,
                       bool numbered, bool numberLines) {
             qv::BatchOptions options;
             options.schedule = schedule;
             options.format = batchFormat(format);
             options.lineOffset = lineOffset;
             options.lines = numberLines ? qv::BatchLines::NumberLines
                             : numbered  ? qv::BatchLines::Numbered
                                         : qv::BatchLines::Plain;
             return std::make_unique<PythonBatch>(options);
           }),
           py::arg("schedule"), py::arg("format"), py::arg("line_offset"), py::arg("numbered"),
           py::arg("number_lines"))
      .def("feed", &PythonBatch::feed, py::arg("data"), py::arg("write"))
      .def("end", &PythonBatch::end, py::arg("write"));
}
