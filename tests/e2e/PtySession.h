#pragma once
// One run of a program on a pseudo-terminal, watched through a real terminal
// emulator (libvterm): the test types bytes, sends signals and resizes, and
// reads back the cells, their colours, the cursor and the terminal modes.
// Every wait polls the pseudo-terminal with a deadline; nothing sleeps.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/SameModes.h"

struct VTerm;
struct VTermScreen;

namespace qv::e2e {

using std::chrono::milliseconds;

// Long enough for a loaded machine; a passing test never waits this long.
constexpr milliseconds DefaultTimeout{5000};

struct SessionOptions {
  // Started as launcher..., executable, arguments...: the launcher (an
  // emulator, or nothing) is the process that receives the signals, in
  // place of the program it runs.
  std::vector<std::string> launcher;
  std::string executable;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  // Whether the kernel knows the window's size; without it the program is
  // told 0 x 0, as on a serial line, and the emulator is rows x columns.
  bool reportsSize = true;
  // The whole environment of the program.
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  // Shown on the terminal before the program starts, as if left by a shell.
  std::string initialScreen;
  // Runs the program as the foreground job of a minimal shell that leads the
  // session, as a login shell would. Only then can Ctrl+Z stop it: the kernel
  // drops stop signals for a process group with no parent in its session.
  // The shell waits for the program and ends with its status.
  bool asShellJob = false;
};

// One cell as the terminal shows it, with colours as IBM PC colour numbers.
struct CellInfo {
  char32_t character = U' ';  // an untouched cell reads as a blank
  int foreground = 7;         // 0-15, or -1 when the colour is none of the 16
  int background = 0;         // 0-15, or -1
  bool blink = false;
  bool defaultBackground = true;  // the terminal's own background, not one set
};

class PtySession {
 public:
  explicit PtySession(SessionOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Input to the program.
  void send(std::string_view bytes);
  void sendSignal(int signal);
  // The new size goes to the kernel (which sends SIGWINCH) and the emulator.
  void resize(int rows, int columns);
  // Closes the terminal's master side: the program's terminal hangs up.
  void hangUp();
  // Once the program has ended, starts the next one on the same terminal,
  // as a shell starts the next command (the size options are not used).
  void runNext(const SessionOptions& options);

  // Reads output until `condition` holds; false if it still fails at the end.
  bool waitUntil(const std::function<bool()>& condition, milliseconds timeout = DefaultTimeout);
  bool waitForText(int row, int column, std::string_view utf8,
                   milliseconds timeout = DefaultTimeout);
  // Reads output until the program has ended; its wait status, if it did.
  std::optional<int> waitForExit(milliseconds timeout = DefaultTimeout);
  // Waits for the end without reading anything, as a terminal that has
  // stopped reading would.
  std::optional<int> waitForExitUnread(milliseconds timeout = DefaultTimeout);
  // The bytes the program wrote that the harness has not read yet, as far
  // as the terminal's line discipline holds them.
  int unreadBytes() const;
  // The file status flags (O_NONBLOCK among them) of the description the
  // program was given as its standard input and output.
  int statusFlags() const;
  // Takes whatever output is there now, without waiting.
  void readAvailable();

  // The terminal; rows and columns count from 1.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  CellInfo cell(int row, int column) const;
  // All columns of a row, as UTF-8.
  std::string rowText(int row) const;
  std::string text(int row, int column, int length) const;
  // The code page 437 code of what a cell shows, if it shows one.
  std::optional<std::uint8_t> codeAt(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreenActive() const { return altScreen_; }
  bool altScreenEverUsed() const { return altScreenUsed_; }
  // Everything the program wrote, in order.
  const std::string& output() const { return output_; }

  // The process: the program itself, also when it runs under the shell.
  pid_t pid() const { return programPid_; }
  bool exited() const { return waitStatus_.has_value(); }
  std::optional<int> waitStatus() const { return waitStatus_; }
  // The terminal's modes before the program started, and now (read through
  // the harness's own handle on the terminal; none once it has hung up).
  const termios& modesAtStart() const { return modesAtStart_; }
  std::optional<termios> currentModes() const;

 private:
  void start(const SessionOptions& options);
  void spawn(const SessionOptions& options);
  void pollOnce(milliseconds timeout);
  void reap(bool block);
  void feedEmulator(std::string_view bytes);

  friend struct EmulatorEvents;  // libvterm's callbacks

  int rows_;
  int columns_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can still be read after the end
  int pidFd_ = -1;
  pid_t pid_ = -1;         // the process reaped: the program, or its shell
  pid_t programPid_ = -1;  // the program, which receives the signals
  std::optional<int> waitStatus_;
  termios modesAtStart_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool altScreenUsed_ = false;
  std::string output_;
};

using testing::sameModes;
std::string describeWaitStatus(std::optional<int> status);

}  // namespace qv::e2e
