#pragma once
// The lines of the batch input, read with read(2) into one fixed buffer, so
// that memory stays flat whatever the size of the input. A line is handed
// out as a view into the buffer, valid until the next call. A source may
// also be fed by its caller, as the bytes come (the npm package's stream):
// the same lines, whatever pieces the bytes come in.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

// A longer line is reported, not read: four fields of a typed line's 255
// characters fit many times over.
constexpr std::size_t MaxBatchLineLength = 4096;

// NeedMore: a fed source has no whole line until it is fed more (or told
// that the input has ended).
enum class LineStatus { Line, TooLong, End, ReadError, NeedMore };

class LineSource {
 public:
  static constexpr std::size_t DefaultBufferSize = 64 * 1024;
  // Lines read from `fd`; `maxLength`: the longest line handed out, its
  // line end aside.
  explicit LineSource(int fd, std::size_t bufferSize = DefaultBufferSize,
                      std::size_t maxLength = MaxBatchLineLength);
  // Lines of the bytes fed with `room` and `add`, up to `endInput`.
  static LineSource fed(std::size_t bufferSize = DefaultBufferSize,
                        std::size_t maxLength = MaxBatchLineLength);

  // The next line without its line end ("\n", or "\r\n" as a spreadsheet
  // writes it). A last line without a line end counts as a line.
  LineStatus next(std::string_view& line);
  // The number of the line last handed out (or skipped as too long), from 1.
  std::int64_t lineNumber() const { return lineNumber_; }
  // The errno of a read error.
  int error() const { return error_; }

  // A fed source's free room after the bytes it keeps (never less than
  // half its buffer), to be filled and then handed over with `add`.
  std::span<char> room();
  void add(std::size_t count) { end_ += count; }
  // No more bytes will come: the last line may have no line end.
  void endInput() { atEnd_ = true; }

 private:
  enum class Fill { Got, Later, End, Error };
  static constexpr int NoFile = -1;
  // Reads more after the data kept.
  Fill fill();
  // Drops the rest of a line found too long, up to its line end.
  LineStatus dropRest();
  void keepFromStart();

  int fd_;
  std::size_t maxLength_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool dropping_ = false;
  std::int64_t lineNumber_ = 0;
  int error_ = 0;
};

}  // namespace qv
