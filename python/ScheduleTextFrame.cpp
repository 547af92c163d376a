#include "python/ScheduleTextFrame.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cli/FigureForms.h"
#include "python/ScheduleTextRows.h"

namespace qv::python {
namespace {

namespace py = pybind11;

// A new str of ASCII characters, made in place with no decoding.
PyObject* asciiText(const char* chars, std::size_t size) {
  PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), 127);
  if (text == nullptr) throw py::error_already_set();
  std::memcpy(PyUnicode_1BYTE_DATA(text), chars, size);
  return text;
}

PyObject* centsText(std::uint64_t cents) {
  std::array<char, 32> room;
  const char* end = writePlainCents(room.data(), cents);
  return asciiText(room.data(), static_cast<std::size_t>(end - room.data()));
}

// The frame's columns while they fill: arrays made once with room for the
// loans' most rows (grown where the months are texts and that is not
// known), cut to the rows made at the end.
class TextFrameColumns {
 public:
  explicit TextFrameColumns(std::size_t room) {
    columns_.push_back(py::array_t<std::int64_t>(static_cast<py::ssize_t>(room)));
    for (const RowField& field : RowFields) {
      if (field.form == FieldForm::Masked)
        columns_.emplace_back(py::dtype("O"),
                              std::vector<py::ssize_t>{static_cast<py::ssize_t>(room)});
      else
        columns_.push_back(py::array_t<std::int64_t>(static_cast<py::ssize_t>(room)));
    }
    room_ = room;
  }

  void add(const ScheduleTextChunk& chunk) {
    const std::size_t count = chunk.rows.size();
    if (rows_ + count > room_) resize(std::max(rows_ + count, 2 * room_));
    std::int64_t* place = integers(0);
    for (std::size_t k = 0; k < count; ++k) place[k] = chunk.rows[k].loan;
    for (std::size_t i = 0; i < RowFields.size(); ++i) {
      if (RowFields[i].form != FieldForm::Masked) {
        std::int64_t* whole = integers(1 + i);
        for (std::size_t k = 0; k < count; ++k)
          whole[k] = static_cast<std::int64_t>(chunk.rows[k].wholes[i]);
        continue;
      }
      PyObject** items = objects(1 + i);
      for (std::size_t k = 0; k < count; ++k) {
        const ScheduleTextRow& row = chunk.rows[k];
        PyObject* item = nullptr;
        if (row.inCents) {
          item = centsText(row.wholes[i]);
        } else {
          const std::string_view text = chunk.text(row, i);
          item = asciiText(text.data(), text.size());
        }
        // Room made by growing may hold numpy's filling.
        Py_XDECREF(items[k]);
        items[k] = item;
      }
    }
    rows_ += count;
  }

  py::dict take() {
    if (rows_ != room_) resize(rows_);
    py::dict data;
    data[py::str(LoanPlaceColumn.data(), LoanPlaceColumn.size())] = columns_[0];
    for (std::size_t i = 0; i < RowFields.size(); ++i) {
      const std::string_view name = RowFields[i].names.records;
      data[py::str(name.data(), name.size())] = columns_[1 + i];
    }
    return data;
  }

 private:
  std::int64_t* integers(std::size_t column) {
    return static_cast<std::int64_t*>(columns_[column].mutable_data()) + rows_;
  }
  PyObject** objects(std::size_t column) {
    return static_cast<PyObject**>(columns_[column].mutable_data()) + rows_;
  }
  void resize(std::size_t room) {
    for (py::array& column : columns_)
      column.resize(std::vector<py::ssize_t>{static_cast<py::ssize_t>(room)}, false);
    room_ = room;
  }

  std::vector<py::array> columns_;
  std::size_t room_ = 0;
  std::size_t rows_ = 0;
};

}  // namespace

py::dict scheduleTextFrame(const LoanColumns& loans) {
  const std::size_t most = mostScheduleRows(loans);
  TextFrameColumns columns(most != 0 ? most : ScheduleTextRows::ChunkRows);
  ScheduleTextRows rows(loans);
  for (;;) {
    bool more = false;
    {
      py::gil_scoped_release unlocked;
      more = rows.next();
    }
    if (!more) break;
    columns.add(rows.chunk());
  }
  return columns.take();
}

}  // namespace qv::python
