#pragma once
// The program as a process: whether it has taken every byte sent to it and
// is waiting, and how much memory it holds.
#include <sys/types.h>

#include <chrono>
#include <string>

#include "tests/e2e/PtySession.h"

namespace qv::soak {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

class ProcessWatch {
 public:
  explicit ProcessWatch(pid_t pid);
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  // Bytes sent to the program that it has not read yet; -1 when unknown.
  int unreadInput() const;
  // The state letter of /proc/<pid>/stat: R, S, D, T, Z; '?' once gone.
  char state() const;
  // A field of /proc/<pid>/status in KiB (VmRSS, VmHWM); -1 once gone.
  long statusKiB(const std::string& field) const;

 private:
  pid_t pid_;
  int terminal_ = -1;  // the program's own terminal, opened again
};

// Reads output until the program has read all its input, sleeps, and has
// written nothing for a few milliseconds in a row (or has ended). False
// when it is still busy at the deadline. `quietFrom` is when the decoder
// may give up a lone Esc: idle before then does not count.
bool settle(e2e::PtySession& session, const ProcessWatch& watch, milliseconds timeout,
            SteadyClock::time_point quietFrom);

}  // namespace qv::soak
