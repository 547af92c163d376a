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

// Ends the process by `signalNumber` with the signal's default action, so
// that whoever waits for it sees that signal (a shell reports 128 + its
// number). Call once the terminal has been put back.
[[noreturn]] void endBySignal(int signalNumber);

// What arrived since the last look.
struct PendingSignals {
  int endSignal = 0;              // SIGTERM or SIGHUP, 0 for none
  bool resized = false;           // SIGWINCH
  bool suspendRequested = false;  // SIGTSTP (Ctrl+Z)
  bool continued = false;         // SIGCONT
};

// Installs the handlers for its lifetime and puts the previous ones back at
// the end. SIGINT raises the break flag. Exactly one may exist at a time.
class TerminalSignals {
 public:
  // Where a deadly signal puts the terminal back before the process dies of
  // it: `savedModes` set on `modesFd` again, and `crashBytes` (at most
  // CrashBytesCapacity) written to `outputFd` without waiting (setting
  // O_NONBLOCK around the write when `outputShared`).
  struct CrashRestore {
    int modesFd;
    termios savedModes;
    int outputFd;
    bool outputShared;
    std::string_view crashBytes;
  };
  explicit TerminalSignals(const CrashRestore& restore);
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
