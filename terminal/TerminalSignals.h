#pragma once
// The signals the real terminal answers, and the emergency restore of the
// terminal on a deadly signal. The handlers only set flags and wake the wait
// through a pipe; the program's flow acts on the flags at its next wait.
#include <signal.h>
#include <termios.h>

#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// What arrived since the last look.
struct PendingSignals {
  bool endRequested = false;      // SIGTERM, SIGHUP
  bool resized = false;           // SIGWINCH
  bool suspendRequested = false;  // SIGTSTP (Ctrl+Z)
  bool continued = false;         // SIGCONT
};

// Installs the handlers for its lifetime and puts the previous ones back at
// the end. SIGINT raises the break flag. Exactly one may exist at a time.
class TerminalSignals {
 public:
  // On a crash the handler sets `savedModes` on `terminalFd` again and writes
  // `crashBytes` (at most CrashBytesCapacity) before dying of the signal.
  TerminalSignals(int terminalFd, const termios& savedModes, std::string_view crashBytes);
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  static constexpr std::size_t CrashBytesCapacity = 256;

  bool installed() const { return installed_; }
  // Readable whenever a signal has arrived; drained by take().
  int wakeFd() const;
  PendingSignals take();

  // Stops the process as Ctrl+Z asks and returns once it is continued.
  void stopProcess();

 private:
  bool installed_ = false;
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace qv
