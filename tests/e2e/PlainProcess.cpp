/*
 * Runs a program to its end with no terminal in reach and returns its two output streams with its
 * wait status. The arguments are laid out before the fork, the child wires its descriptors and
 * executes the program, and the parent drains both pipes against one deadline before it collects
 * the child.
 */
#include "tests/e2e/PlainProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/ReadPipes.h"

namespace qv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void makePipe(int fds[2]) {
  // Close-on-exec keeps the pipe's own descriptors out of the program; the copies that dup2 makes
  // on 0 to 2 do not inherit the flag.
  if (::pipe2(fds, O_CLOEXEC) < 0) fail("pipe2");
}

// Reads what is there; false once the writer has closed its end.
}  // namespace

PlainRun runWithoutTerminal(const std::vector<std::string>& command,
                            const std::vector<std::string>& environment,
                            std::chrono::milliseconds timeout) {
  int out[2];
  int err[2];
  makePipe(out);
  makePipe(err);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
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
  // Both pipes are read together, since a program blocked on a full one would never close the
  // other.
  const bool complete = testing::readBothPipes(out[0], err[0], Clock::now() + timeout,
                                               run.standardOutput, run.standardError);
  ::close(out[0]);
  ::close(err[0]);

  int status = 0;
  if (!complete) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The status stays empty although the child was reaped, which tells the caller of the timeout;
    // output read so far is kept.
    return run;
  }
  if (::waitpid(pid, &status, 0) == pid) run.waitStatus = status;
  return run;
}

}  // namespace qv::e2e
