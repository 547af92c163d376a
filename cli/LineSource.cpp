/*
 * Serves lines out of one buffer whose unread bytes lie between `begin_` and `end_`. `next`
 * searches them for a line end and calls `fill` when there is none; `fill` moves them to the front
 * and reads behind them. That move is why a line handed out lasts only until the next call.
 */
#include "cli/LineSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv {

// The two extra bytes leave room to read: `next` calls `fill` with at most 4097 bytes kept, so
// `read` is not given a length of 0, whose result would pass for the end of input.
LineSource::LineSource(int fd, std::size_t bufferSize)
    : fd_(fd), buffer_(std::max(bufferSize, MaxBatchLineLength + 2)) {}

bool LineSource::fill() {
  // The end and an error are both final; `read` is not called again after either.
  if (atEnd_ || error_ != 0) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

LineStatus LineSource::next(std::string_view& line) {
  std::size_t searched = begin_;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* found = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (found != nullptr) {
      const auto newline =
          static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      std::size_t length = newline - begin_;
      begin_ = newline + 1;
      ++lineNumber_;
      // One byte over the limit may still be a '\r': 4097 bytes ending in '\r' give a line of
      // 4096, without it they are too long.
      if (length > MaxBatchLineLength + 1) return LineStatus::TooLong;
      if (length > 0 && start[length - 1] == '\r') --length;
      if (length > MaxBatchLineLength) return LineStatus::TooLong;
      line = std::string_view(start, length);
      return LineStatus::Line;
    }
    if (end_ - begin_ > MaxBatchLineLength + 1) {
      // Too long: drop what there is and go on dropping up to the line end.
      ++lineNumber_;
      for (;;) {
        begin_ = end_ = 0;
        // The end of input also ends an overlong line; the call after that gives `End`.
        if (!fill()) return error_ != 0 ? LineStatus::ReadError : LineStatus::TooLong;
        if (const void* end = std::memchr(buffer_.data(), '\n', end_)) {
          begin_ = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data()) + 1;
          return LineStatus::TooLong;
        }
      }
    }
    // With `begin_` 100 and `end_` 150 this is 50, so the search resumes at the first new byte.
    searched = end_ - begin_;  // relative, kept across the move in fill()
    if (!fill()) {
      // A partial line before a read error is not handed out.
      if (error_ != 0) return LineStatus::ReadError;
      if (begin_ == end_) return LineStatus::End;
      // The last line has no line end.
      const std::size_t length = end_ - begin_;
      line = std::string_view(buffer_.data() + begin_, length);
      begin_ = end_;
      ++lineNumber_;
      if (length > 0 && line.back() == '\r') line.remove_suffix(1);
      return line.size() > MaxBatchLineLength ? LineStatus::TooLong : LineStatus::Line;
    }
    searched += begin_;
  }
}

}  // namespace qv
