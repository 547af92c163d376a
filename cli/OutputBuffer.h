#pragma once
// Output of the command line: one large buffer, written with write(2) when it
// fills and at the end, so that a row costs an append and no system call. A
// closed pipe ends the program at once and quietly; any other write error is
// kept and reported by the command, never lost.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class OutputBuffer {
 public:
  // 64 KiB: a pipe's buffer, and small enough to stay in the core's cache
  // (`batch --schedule` ran some 6% slower with 1 MiB).
  static constexpr std::size_t DefaultCapacity = std::size_t{1} << 16;
  // The most that `room` hands out at once.
  static constexpr std::size_t MaxRoom = 4096;

  explicit OutputBuffer(int fd, std::size_t capacity = DefaultCapacity);
  // The output kept in `sink`, appended to as the buffer fills and at each
  // flush, for a caller that hands it on itself (the npm package).
  explicit OutputBuffer(std::string& sink, std::size_t capacity = DefaultCapacity);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Where a record is built by appends; `endRecord` moves it into the
  // buffer, as every other write does first, so the output keeps its order.
  std::string& record() { return record_; }
  void endRecord() { takeRecord(); }

  void append(std::string_view text) {
    takeRecord();
    appendBytes(text);
  }
  void append(char c) { append(std::string_view(&c, 1)); }

  // Room for `most` characters (at most MaxRoom), written in place and then
  // committed up to `end`: a record with no copy of its own.
  char* room(std::size_t most) {
    takeRecord();
    return freeRoom(most);
  }
  void commit(char* end) { commitUpTo(static_cast<std::size_t>(end - bytes_.get())); }

  // Writes everything buffered; false once any write has failed.
  bool flush() {
    takeRecord();
    return writeOut();
  }
  bool failed() const { return error_ != 0; }
  // The errno of the failed write, 0 when none failed.
  int error() const { return error_; }
  // How many bytes were written or are buffered, but for the record being built.
  std::uint64_t taken() const { return written_ + size_; }
  // What is buffered and not yet written, but for the record being built.
  std::string_view buffered() const { return {bytes_.get(), size_}; }

 private:
  void takeRecord() {
    if (!record_.empty()) moveRecord();
  }
  void moveRecord();
  char* freeRoom(std::size_t most) {
    if (size_ + most > capacity_ + MaxRoom) writeOut();
    return bytes_.get() + size_;
  }
  void commitUpTo(std::size_t size) {
    size_ = size;
    if (size_ >= capacity_) writeOut();
  }
  void appendBytes(std::string_view text);
  bool writeOut();

  int fd_;
  std::string* sink_ = nullptr;
  std::size_t capacity_;
  // capacity_ + MaxRoom characters: a write that starts below the capacity
  // always fits.
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::string record_;
  std::uint64_t written_ = 0;
  int error_ = 0;
};

// SIGPIPE as the system sets it up (ending the process) and unblocked,
// whatever the parent left it set to: a closed pipe ends the program at
// once and quietly.
void takeDefaultPipeSignal();

// The reaction to EPIPE: the reader has gone, so nothing more is worth
// writing or saying. Ends the process as SIGPIPE would.
[[noreturn]] void endOnClosedPipe();

// One message to a file descriptor in one write, ignoring failures (used
// for standard error, where there is nowhere left to report them).
void writeMessage(int fd, std::string_view text);

}  // namespace qv
