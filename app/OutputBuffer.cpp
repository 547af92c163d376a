#include "app/OutputBuffer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  // Room for the largest record beyond the capacity, so that appending never
  // reallocates on the way to a flush.
  buffer_.reserve(capacity + 4096);
}

bool OutputBuffer::flush() {
  if (error_ == 0 && !buffer_.empty()) {
    const int failure = writeAll(fd_, buffer_);
    if (failure == EPIPE) endOnClosedPipe();
    error_ = failure;
  }
  // After a failure the output is dropped: the command reports the error.
  buffer_.clear();
  return error_ == 0;
}

void endOnClosedPipe() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  ::raise(SIGPIPE);
  ::_exit(128 + SIGPIPE);  // only if the signal could not end the process
}

void writeMessage(int fd, std::string_view text) { (void)writeAll(fd, text); }

}  // namespace qv
