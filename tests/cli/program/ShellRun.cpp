/*
 * Runs a script under /bin/sh in a temporary folder and collects its output, its end and its peak
 * memory. The files are written before the fork; the child then sets up its session, streams,
 * folder and QV and becomes the shell, while the parent reads both pipes until they end or time
 * runs out, and reaps the child. After a time-out the wait status stays empty, so both status
 * checks answer false. The folder is gone once runShell returns, so a script must print whatever a
 * test wants to see.
 */
#include "tests/cli/program/ShellRun.h"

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
#include <regex>
#include <stdexcept>
#include <vector>

#include "tests/support/ProgramLauncher.h"
#include "tests/support/ReadPipes.h"

namespace qv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Call it directly after the failed call, because the message is made from the current errno.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A temporary folder for one run, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-cli-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing from a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool ShellResult::exitedWith(int status) const {
  return waitStatus && WIFEXITED(*waitStatus) && WEXITSTATUS(*waitStatus) == status;
}

// This is about the shell process itself. A command killed inside a longer script usually shows up
// as an exit status of 128 plus the signal number.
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
  // Close-on-exec keeps the original pipe ends out of the shell; the copies that dup2 makes on 1
  // and 2 stay open.
  if (::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(err, O_CLOEXEC) < 0) fail("pipe2");
  // Built before the fork and kept in a variable, because putenv stores the pointer and not a
  // copy.
  const std::string program = "QV=" + programCommandLine(programUnderTest());

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::setsid();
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
  // Both pipes are read together, so a script that fills one cannot block while the parent waits
  // on the other. The end is seen only because the parent has closed its own write ends.
  const bool complete =
      testing::readBothPipes(out[0], err[0], Clock::now() + timeout, result.output, result.error);
  ::close(out[0]);
  ::close(err[0]);
  // The child's setsid made it the leader of a group numbered pid, so the negative number reaches
  // the whole pipeline. Killing comes before wait4, which would otherwise wait for a hanging
  // script.
  if (!complete) ::kill(-pid, SIGKILL);

  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid && complete) result.waitStatus = status;
  result.peakResidentKiB = std::max(usage.ru_maxrss, 0L);
  return result;
}

// Reads from "Options:" to the next blank line, or to the end if there is none. A text without
// "Options:" makes substr throw std::out_of_range.
std::set<std::string> optionsIn(std::string help) {
  help = help.substr(help.find("Options:"));
  help = help.substr(0, help.find("\n\n"));
  std::set<std::string> options;
  // Needs two dashes and a small letter, so -h is passed over and --line-offset is taken whole.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  return options;
}

}  // namespace qv::testing
