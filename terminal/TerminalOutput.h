#pragma once
// The bytes on their way to the terminal. A write never waits: what the
// terminal does not take at once stays here, and the owner's wait watches
// fd() for room. So a terminal that stops reading cannot hold the program,
// and the end signals are still answered.
//
// The writes go through a file description of the program's own, opened
// non-blocking on the same terminal, so the description the program was
// given (which the shell shares) keeps its file status flags. Where the
// terminal cannot be opened again, each write sets O_NONBLOCK on the given
// description and puts its flags back at once.
#include <chrono>
#include <string>
#include <string_view>

namespace qv {

class TerminalOutput {
 public:
  explicit TerminalOutput(int terminalFd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  void append(std::string_view bytes);
  // Writes what the terminal takes now; true when nothing is left waiting.
  bool writeSome();
  bool pending() const { return !gone_ && done_ < bytes_.size(); }
  // Whether the terminal has refused output for good (hung up): nothing is
  // kept or written any more.
  bool gone() const { return gone_; }

  // What to poll for room (POLLOUT), and whether it is the shared
  // description (then a write must set O_NONBLOCK around itself).
  int fd() const { return fd_; }
  bool sharesDescription() const { return !own_; }

  // Writes what is left, waiting for room at most `limit` in all; whatever
  // the terminal has not taken by then is dropped.
  void drain(std::chrono::milliseconds limit);

 private:
  // One write of what is left; the count written, 0 when the terminal has no
  // room now, -1 when it is gone.
  long writeOnce();

  int fd_;
  bool own_;
  std::string bytes_;
  std::size_t done_ = 0;
  bool gone_ = false;
};

// One write on `fd` that never waits: on a shared description O_NONBLOCK is
// set for the call and the flags put back afterwards. Async-signal-safe.
long writeWithoutWaiting(int fd, bool shared, const char* bytes, std::size_t length);

}  // namespace qv
