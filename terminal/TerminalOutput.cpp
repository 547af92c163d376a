/*
 * Queues bytes and hands them to the terminal as fast as it takes them. append() adds to the
 * queue, writeSome() sends from done_ onwards until nothing is left or there is no room, and
 * drain() repeats that with poll() up to a deadline. A failed write sets gone_, which empties the
 * queue and makes append() ignore its input.
 */
#include "terminal/TerminalOutput.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qv {
namespace {

// A description of our own on the terminal behind `fd`, or -1.
int openOwnDescription(int fd) {
  char name[PATH_MAX];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

long writeWithoutWaiting(int fd, bool shared, const char* bytes, std::size_t length) {
  const int saved = errno;
  int flags = -1;
  if (shared) {
    flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  ssize_t written;
  do written = write(fd, bytes, length);
  while (written < 0 && errno == EINTR);
  long result = written;
  // No room gives 0, so the caller keeps the bytes; other errors give -1.
  if (written < 0) result = errno == EAGAIN ? 0 : -1;
  if (shared && flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
  errno = saved;
  return result;
}

TerminalOutput::TerminalOutput(int terminalFd) : fd_(openOwnDescription(terminalFd)), own_(true) {
  if (fd_ < 0) {
    fd_ = terminalFd;
    own_ = false;
  }
}

TerminalOutput::~TerminalOutput() {
  // The fallback descriptor is the caller's and stays open.
  if (own_) close(fd_);
}

void TerminalOutput::append(std::string_view bytes) {
  if (gone_) return;
  // The storage is reused only once all of it is written, as done_ indexes into it.
  if (done_ == bytes_.size()) {
    bytes_.clear();
    done_ = 0;
  }
  bytes_.append(bytes);
}

long TerminalOutput::writeOnce() {
  return writeWithoutWaiting(fd_, !own_, bytes_.data() + done_, bytes_.size() - done_);
}

bool TerminalOutput::writeSome() {
  while (pending()) {
    const long written = writeOnce();
    if (written == 0) return false;
    if (written < 0) {
      // The terminal is gone (EIO after a hang-up): stop writing to it.
      gone_ = true;
      break;
    }
    done_ += static_cast<std::size_t>(written);
  }
  bytes_.clear();
  done_ = 0;
  return true;
}

void TerminalOutput::drain(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  while (!writeSome()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd out{fd_, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    // With gone_ set, pending() is false, so the next writeSome() returns true and ends the loop.
    if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) gone_ = true;
  }
  bytes_.clear();
  done_ = 0;
}

}  // namespace qv
