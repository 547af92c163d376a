/*
 * Runs a shell script as a child process in a fresh folder and gathers what it wrote, how it ended
 * and its peak memory. runShell fills the folder, forks, and reads both pipes through drain until
 * they close or the deadline passes; then it reaps the child. The wait status is kept only when
 * both pipes closed in time, so after a timeout exitedWith and killedBy are both false.
 */
#include "tests/cli/ShellRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qv::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to follow the failing call before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A temporary folder for one run, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    // The error_code form of remove_all reports failure here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Does one read and tells whether the pipe is still worth polling: false at end of file or on an
// error, true after an interrupted read, which appends nothing.
bool drain(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

}  // namespace

bool ShellResult::exitedWith(int status) const {
  return waitStatus && WIFEXITED(*waitStatus) && WEXITSTATUS(*waitStatus) == status;
}

bool ShellResult::killedBy(int signal) const {
  return waitStatus && WIFSIGNALED(*waitStatus) && WTERMSIG(*waitStatus) == signal;
}

std::string programUnderTest() { return QUORVANDELITE_EXECUTABLE; }

std::string sourceFile(const std::string& relative) {
  return std::string(QUORVANDELITE_SOURCE_DIR) + "/" + relative;
}

ShellResult runShell(const std::string& script, const FolderFiles& files,
                     std::chrono::milliseconds timeout) {
  const TemporaryFolder folder;
  for (const auto& [name, contents] : files) {
    std::ofstream file(folder.path() + "/" + name, std::ios::binary);
    file << contents;
    if (!file) fail("writing " + name);
  }
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(err, O_CLOEXEC) < 0) fail("pipe2");
  // Built before the fork because putenv keeps the pointer it is given; the child's copy lives
  // until the exec.
  const std::string program = "QV=" + programUnderTest();

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::setsid();
    // A script that reads its standard input gets end of file at once instead of waiting.
    const int none = ::open("/dev/null", O_RDONLY);
    if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0 ||
        ::chdir(folder.path().c_str()) < 0 || ::putenv(const_cast<char*>(program.c_str())) != 0)
      ::_exit(126);
    // The tests' own process may ignore SIGPIPE; the command gets the default.
    ::signal(SIGPIPE, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  ShellResult result;
  const auto deadline = Clock::now() + timeout;
  bool outOpen = true;
  bool errOpen = true;
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    // poll skips a negative descriptor. A closed pipe left in the set would report its hang-up on
    // every pass and make the loop spin.
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(fds, 2, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
    // Any event leads to a read, also a hang-up without data: the read then returns 0 and closes
    // this side.
    if (outOpen && fds[0].revents != 0) outOpen = drain(out[0], result.output);
    if (errOpen && fds[1].revents != 0) errOpen = drain(err[0], result.error);
  }
  ::close(out[0]);
  ::close(err[0]);
  // The child leads its own session and process group, so the negative pid also reaches commands
  // the shell started. The kill comes before wait4, which would otherwise wait for a script that
  // is still running.
  if (outOpen || errOpen) ::kill(-pid, SIGKILL);

  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid && !(outOpen || errOpen)) result.waitStatus = status;
  result.peakResidentKiB = std::max(usage.ru_maxrss, 0L);
  return result;
}

}  // namespace qv::cli
