/*
 * Cuts a byte stream into lines inside one buffer, whose unread bytes lie between `begin_` and
 * `end_`. `next` searches them for a line end and, finding none, has `fill` move them to the front
 * and read more. A fed source gets `NeedMore` there instead, and its caller goes through `room`
 * and `add` before calling `next` again. A line over the limit is discarded by `dropRest`, across
 * several calls if need be.
 */
#include "cli/LineSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv {

// At most `maxLength + 1` bytes are kept when `next` asks for more, so over half the buffer is
// free and `read` is never given a size of 0, whose result would pass for the end of input.
LineSource::LineSource(int fd, std::size_t bufferSize, std::size_t maxLength)
    : fd_(fd), maxLength_(maxLength), buffer_(std::max(bufferSize, 2 * (maxLength + 2))) {}

LineSource LineSource::fed(std::size_t bufferSize, std::size_t maxLength) {
  return LineSource(NoFile, bufferSize, maxLength);
}

void LineSource::keepFromStart() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
}

std::span<char> LineSource::room() {
  keepFromStart();
  return {buffer_.data() + end_, buffer_.size() - end_};
}

LineSource::Fill LineSource::fill() {
  if (error_ != 0) return Fill::Error;
  if (atEnd_) return Fill::End;
  keepFromStart();
  if (fd_ == NoFile) return Fill::Later;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return Fill::Got;
    }
    if (got == 0) {
      atEnd_ = true;
      return Fill::End;
    }
    if (errno != EINTR) {
      error_ = errno;
      return Fill::Error;
    }
  }
}

LineStatus LineSource::dropRest() {
  for (;;) {
    if (const void* end = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_)) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data()) + 1;
      dropping_ = false;
      return LineStatus::TooLong;
    }
    // Clearing `dropping_` only at the line end or the end of input lets a later call resume here;
    // the line was already counted.
    begin_ = end_ = 0;
    switch (fill()) {
      case Fill::Got: continue;
      case Fill::Later: return LineStatus::NeedMore;
      case Fill::Error: return LineStatus::ReadError;
      case Fill::End: dropping_ = false; return LineStatus::TooLong;
    }
  }
}

LineStatus LineSource::next(std::string_view& line) {
  if (dropping_) return dropRest();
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
      // The one extra byte may be a CR: with a limit of 4096, 4097 bytes ending in CR still give a
      // line of 4096.
      if (length > maxLength_ + 1) return LineStatus::TooLong;
      if (length > 0 && start[length - 1] == '\r') --length;
      if (length > maxLength_) return LineStatus::TooLong;
      line = std::string_view(start, length);
      return LineStatus::Line;
    }
    if (end_ - begin_ > maxLength_ + 1) {
      // Too long: drop what there is and go on dropping up to the line end.
      ++lineNumber_;
      dropping_ = true;
      begin_ = end_ = 0;
      return dropRest();
    }
    searched = end_ - begin_;  // relative, kept across the move in fill()
    switch (fill()) {
      case Fill::Got: searched += begin_; continue;
      case Fill::Later: return LineStatus::NeedMore;
      case Fill::Error: return LineStatus::ReadError;
      case Fill::End: break;
    }
    // Input that is empty or ends in a line end gives no extra empty line.
    if (begin_ == end_) return LineStatus::End;
    // The last line has no line end.
    const std::size_t length = end_ - begin_;
    line = std::string_view(buffer_.data() + begin_, length);
    begin_ = end_;
    ++lineNumber_;
    if (length > 0 && line.back() == '\r') line.remove_suffix(1);
    return line.size() > maxLength_ ? LineStatus::TooLong : LineStatus::Line;
  }
}

}  // namespace qv
