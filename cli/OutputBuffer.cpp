#include "cli/OutputBuffer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv {
namespace {

// Writes all of `text`, going on after a partial write or a signal; returns
// 0 or the errno of the failure.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      bytes_(std::make_unique_for_overwrite<char[]>(capacity + MaxRoom)) {}

OutputBuffer::OutputBuffer(std::string& sink, std::size_t capacity) : OutputBuffer(-1, capacity) {
  sink_ = &sink;
}

void OutputBuffer::appendBytes(std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), MaxRoom);
    std::memcpy(freeRoom(piece), text.data(), piece);
    commitUpTo(size_ + piece);
    text.remove_prefix(piece);
  }
}

void OutputBuffer::moveRecord() {
  appendBytes(record_);
  record_.clear();
}

bool OutputBuffer::writeOut() {
  if (error_ == 0 && size_ != 0) {
    if (sink_ != nullptr) {
      sink_->append(bytes_.get(), size_);
    } else {
      const int failure = writeAll(fd_, std::string_view(bytes_.get(), size_));
      if (failure == EPIPE) endOnClosedPipe();
      error_ = failure;
    }
    if (error_ == 0) written_ += size_;
  }
  // After a failure the output is dropped: the command reports the error.
  size_ = 0;
  return error_ == 0;
}

void takeDefaultPipeSignal() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
}

void endOnClosedPipe() {
  takeDefaultPipeSignal();
  ::raise(SIGPIPE);
  ::_exit(128 + SIGPIPE);  // only if the signal could not end the process
}

void writeMessage(int fd, std::string_view text) { (void)writeAll(fd, text); }

}  // namespace qv
