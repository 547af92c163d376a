#include "terminal/TerminalSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "screen/BreakFlag.h"
#include "terminal/TerminalOutput.h"

namespace qv {
namespace {

// The state the handlers share with the flow: flags of the kind a handler
// may set, the wake-up pipe, and what the crash handler needs. All of it is
// set once when the handlers are installed.
volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
int wakePipe[2] = {-1, -1};

struct CrashState {
  int modesFd = -1;
  termios modes{};
  int outputFd = -1;
  bool outputShared = false;
  char bytes[TerminalSignals::CrashBytesCapacity]{};
  std::size_t length = 0;
};
CrashState crashState;

// Signals whose default action ends the process, other than the end
// signals: the terminal is put back before the process dies of them.
constexpr int DeadlySignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT, SIGQUIT,
                                 SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ,  SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGPIPE, SIGPROF, SIGVTALRM};

void wake() {
  const int saved = errno;
  const char byte = 0;
  // A full pipe already wakes the wait: a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = saved;
}

extern "C" void onBreak(int) {
  BreakFlag::raise();
  wake();
}

extern "C" void onEnd(int signalNumber) {
  endSignal = signalNumber;
  wake();
}

extern "C" void onResize(int) {
  resizeFlag = 1;
  wake();
}

extern "C" void onSuspend(int) {
  suspendFlag = 1;
  wake();
}

extern "C" void onContinue(int) {
  continueFlag = 1;
  wake();
}

// Only async-signal-safe calls: tcsetattr, fcntl, write, signal, raise. The
// write never waits, so a terminal that no longer reads cannot hold the end.
extern "C" void onDeadly(int signalNumber) {
  if (crashState.modesFd >= 0) {
    tcsetattr(crashState.modesFd, TCSANOW, &crashState.modes);
    writeWithoutWaiting(crashState.outputFd, crashState.outputShared, crashState.bytes,
                        crashState.length);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

bool makePipe() {
  if (pipe(wakePipe) != 0) return false;
  for (int fd : wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

void endBySignal(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  // Not reached for a signal whose default is to end the process.
  std::_Exit(128 + signalNumber);
}

TerminalSignals::TerminalSignals(const CrashRestore& restore) {
  if (!makePipe()) return;
  crashState.modesFd = restore.modesFd;
  crashState.modes = restore.savedModes;
  crashState.outputFd = restore.outputFd;
  crashState.outputShared = restore.outputShared;
  crashState.length = std::min(restore.crashBytes.size(), CrashBytesCapacity);
  std::memcpy(crashState.bytes, restore.crashBytes.data(), crashState.length);

  auto install = [this](int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    if (sigaction(signalNumber, &action, &old) == 0) previous_.emplace_back(signalNumber, old);
  };
  install(SIGINT, onBreak, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
  install(SIGTSTP, onSuspend, SA_RESTART);
  // No restart for these: a call stopped in the background (tcsetattr and
  // SIGTTOU) must come back, so that the flow sees the end request.
  install(SIGTERM, onEnd, 0);
  install(SIGHUP, onEnd, 0);
  install(SIGCONT, onContinue, 0);
  for (int signalNumber : DeadlySignals) install(signalNumber, onDeadly, SA_RESETHAND);
  installed_ = true;
}

TerminalSignals::~TerminalSignals() {
  for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
    sigaction(it->first, &it->second, nullptr);
  crashState.modesFd = -1;
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int TerminalSignals::wakeFd() const { return wakePipe[0]; }

PendingSignals TerminalSignals::take() {
  char buffer[64];
  while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
  PendingSignals pending;
  // Each flag is read, then cleared: one that arrives in between is seen at
  // the next look, as its byte is still in the pipe.
  pending.endSignal = endSignal;
  if (pending.endSignal != 0) endSignal = 0;
  pending.resized = resizeFlag != 0;
  if (pending.resized) resizeFlag = 0;
  pending.suspendRequested = suspendFlag != 0;
  if (pending.suspendRequested) suspendFlag = 0;
  pending.continued = continueFlag != 0;
  if (pending.continued) continueFlag = 0;
  return pending;
}

void TerminalSignals::stopProcess() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  // The default action stops the process here; it goes on after SIGCONT.
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace qv
