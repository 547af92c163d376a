#pragma once
// Output of the command line: one large buffer, written with write(2) when it
// fills and at the end, so that a row costs an append and no system call. A
// closed pipe ends the program at once and quietly; any other write error is
// kept and reported by the command, never lost.
#include <string>
#include <string_view>

namespace qv {

class OutputBuffer {
 public:
  // 64 KiB: a pipe's buffer, and small enough to stay in the core's cache
  // (`batch --schedule` ran some 6% slower with 1 MiB).
  static constexpr std::size_t DefaultCapacity = std::size_t{1} << 16;

  explicit OutputBuffer(int fd, std::size_t capacity = DefaultCapacity);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Where a record is built; `endRecord` then writes it out once the buffer
  // is full.
  std::string& text() { return buffer_; }
  void endRecord() {
    if (buffer_.size() >= capacity_) flush();
  }

  void append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= capacity_) flush();
  }
  void append(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= capacity_) flush();
  }

  // Writes everything buffered; false once any write has failed.
  bool flush();
  bool failed() const { return error_ != 0; }
  // The errno of the failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  int fd_;
  std::size_t capacity_;
  std::string buffer_;
  int error_ = 0;
};

// The reaction to EPIPE: the reader has gone, so nothing more is worth
// writing or saying. Ends the process as SIGPIPE would.
[[noreturn]] void endOnClosedPipe();

// One message to a file descriptor in one write, ignoring failures (used
// for standard error, where there is nowhere left to report them).
void writeMessage(int fd, std::string_view text);

}  // namespace qv
