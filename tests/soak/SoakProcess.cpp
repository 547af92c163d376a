#include "tests/soak/SoakProcess.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

namespace qv::soak {
namespace {

// Samples in a row that must find the program asleep with nothing new.
constexpr int QuietSamples = 3;
constexpr milliseconds SampleGap{2};

}  // namespace

ProcessWatch::ProcessWatch(pid_t pid) : pid_(pid) {
  // The slave side of the pseudo-terminal: its input queue is what the
  // program has not read.
  const std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
  terminal_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

ProcessWatch::~ProcessWatch() {
  if (terminal_ >= 0) ::close(terminal_);
}

int ProcessWatch::unreadInput() const {
  int count = 0;
  if (terminal_ < 0 || ::ioctl(terminal_, FIONREAD, &count) < 0) return -1;
  return count;
}

char ProcessWatch::state() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

long ProcessWatch::statusKiB(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

bool settle(e2e::PtySession& session, const ProcessWatch& watch, milliseconds timeout,
            SteadyClock::time_point quietFrom) {
  const auto deadline = SteadyClock::now() + timeout;
  auto never = [] { return false; };
  int quiet = 0;
  std::size_t seen = session.output().size();
  while (SteadyClock::now() < deadline) {
    session.waitUntil(never, SampleGap);
    if (session.exited()) return true;
    const std::size_t now = session.output().size();
    // Input still queued in the terminal, a program at work, or new output:
    // not yet. A sleeping program whose input is all read waits for keys.
    const bool idle = now == seen && watch.unreadInput() == 0 && watch.state() == 'S' &&
                      SteadyClock::now() >= quietFrom;
    quiet = idle ? quiet + 1 : 0;
    seen = now;
    if (quiet >= QuietSamples) return true;
  }
  return false;
}

}  // namespace qv::soak
