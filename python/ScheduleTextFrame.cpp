#include "python/ScheduleTextFrame.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cli/FigureForms.h"
#include "python/ColumnMemory.h"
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
// known), cut to the rows made at the end. The object arrays' room is
// numpy's zeroed memory, never read before it is written: a read of an
// untouched page would cost the kernel a second fault.
class TextFrameColumns {
 public:
  explicit TextFrameColumns(std::size_t room) : room_(room) {
    columns_.push_back(newColumn(false, room));
    for (const RowField& field : RowFields) columns_.push_back(newColumn(isText(field), room));
  }

  void add(const ScheduleTextChunk& chunk) {
    const std::size_t count = chunk.rows.size();
    if (rows_ + count > room_) grow(std::max(rows_ + count, 2 * room_));
    std::int64_t* place = integers(0);
    for (std::size_t k = 0; k < count; ++k) place[k] = chunk.rows[k].loan;
    for (std::size_t i = 0; i < RowFields.size(); ++i) {
      if (!isText(RowFields[i])) {
        std::int64_t* whole = integers(1 + i);
        for (std::size_t k = 0; k < count; ++k)
          whole[k] = static_cast<std::int64_t>(chunk.rows[k].wholes[i]);
        continue;
      }
      PyObject** items = objects(1 + i);
      for (std::size_t k = 0; k < count; ++k) {
        const ScheduleTextRow& row = chunk.rows[k];
        if (row.inCents) {
          items[k] = centsText(row.wholes[i]);
        } else {
          const std::string_view text = chunk.text(row, i);
          items[k] = asciiText(text.data(), text.size());
        }
      }
    }
    rows_ += count;
  }

  py::dict take() {
    if (rows_ != room_) {
      // The room past the rows holds no object: cut off, as numpy's
      // realloc does, in place.
      for (py::array& column : columns_)
        column.resize(std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows_)}, false);
    }
    py::dict data;
    data[py::str(LoanPlaceColumn.data(), LoanPlaceColumn.size())] = columns_[0];
    for (std::size_t i = 0; i < RowFields.size(); ++i) {
      const std::string_view name = RowFields[i].names.records;
      data[py::str(name.data(), name.size())] = columns_[1 + i];
    }
    return data;
  }

 private:
  static bool isText(const RowField& field) { return field.form == FieldForm::Masked; }
  static py::array newColumn(bool texts, std::size_t room) {
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(room)};
    if (!texts) return py::array_t<std::int64_t>(shape);
    py::array column(py::dtype("O"), shape);
    // Numpy advises its own large arrays for huge pages, but not the zeroed
    // memory of its object arrays: the same advice, before any is touched.
    adviseHugePages(column.mutable_data(), room * sizeof(PyObject*));
    return column;
  }
  std::int64_t* integers(std::size_t column) {
    return static_cast<std::int64_t*>(columns_[column].mutable_data()) + rows_;
  }
  PyObject** objects(std::size_t column) {
    return static_cast<PyObject**>(columns_[column].mutable_data()) + rows_;
  }
  // The rows moved into new arrays, whose room is again zeroed memory; the
  // old arrays give up their objects rather than release them.
  void grow(std::size_t room) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const bool texts = c > 0 && isText(RowFields[c - 1]);
      py::array larger = newColumn(texts, room);
      const std::size_t bytes = rows_ * static_cast<std::size_t>(columns_[c].itemsize());
      std::memcpy(larger.mutable_data(), columns_[c].data(), bytes);
      if (texts) std::memset(columns_[c].mutable_data(), 0, bytes);
      columns_[c] = std::move(larger);
    }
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
