#pragma once
// The lines of the batch input, read with read(2) into one fixed buffer, so
// that memory stays flat whatever the size of the input. A line is handed
// out as a view into the buffer, valid until the next call.
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// A longer line is reported, not read: four fields of a typed line's 255
// characters fit many times over.
constexpr std::size_t MaxBatchLineLength = 4096;

enum class LineStatus { Line, TooLong, End, ReadError };

class LineSource {
 public:
  explicit LineSource(int fd, std::size_t bufferSize = 64 * 1024);

  // The next line without its line end ("\n", or "\r\n" as a spreadsheet
  // writes it). A last line without a line end counts as a line.
  LineStatus next(std::string_view& line);
  // The number of the line last handed out (or skipped as too long), from 1.
  std::int64_t lineNumber() const { return lineNumber_; }
  // The errno of a read error.
  int error() const { return error_; }

 private:
  // Reads more after the data kept; false at the end of the input or on an error.
  bool fill();

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  std::int64_t lineNumber_ = 0;
  int error_ = 0;
};

}  // namespace qv
