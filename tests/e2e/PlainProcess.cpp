#include "tests/e2e/PlainProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) < 0) fail("pipe2");
}

// Reads what is there; false once the writer has closed its end.
bool drain(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

PlainRun runWithoutTerminal(const std::string& executable,
                            const std::vector<std::string>& environment,
                            std::chrono::milliseconds timeout) {
  int out[2];
  int err[2];
  makePipe(out);
  makePipe(err);
  std::vector<char*> argv{const_cast<char*>(executable.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // A session of its own, so no controlling terminal is left to find.
    ::setsid();
    const int none = ::open("/dev/null", O_RDONLY);
    if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  PlainRun run;
  const auto deadline = Clock::now() + timeout;
  bool outOpen = true;
  bool errOpen = true;
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(fds, 2, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
    if (outOpen && fds[0].revents != 0) outOpen = drain(out[0], run.standardOutput);
    if (errOpen && fds[1].revents != 0) errOpen = drain(err[0], run.standardError);
  }
  ::close(out[0]);
  ::close(err[0]);

  int status = 0;
  if (outOpen || errOpen) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  if (::waitpid(pid, &status, 0) == pid) run.waitStatus = status;
  return run;
}

}  // namespace qv::e2e
