#pragma once
// Reads a child's standard output and standard error until both are closed
// or the deadline passes, whichever comes first.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace qv::testing {

// One read of what is waiting; false once the writer has closed its end.
inline bool drainPipe(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

// True when both pipes were read to their end before the deadline.
inline bool readBothPipes(int outFd, int errFd, std::chrono::steady_clock::time_point deadline,
                          std::string& output, std::string& error) {
  using Clock = std::chrono::steady_clock;
  bool outOpen = true;
  bool errOpen = true;
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(fds, 2, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
    if (outOpen && fds[0].revents != 0) outOpen = drainPipe(outFd, output);
    if (errOpen && fds[1].revents != 0) errOpen = drainPipe(errFd, error);
  }
  return !(outOpen || errOpen);
}

}  // namespace qv::testing
