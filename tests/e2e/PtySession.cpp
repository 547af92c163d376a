/*
 * Runs a program on a pseudo-terminal and keeps, in a libvterm emulator, the screen a user would
 * see. Bytes from the master side go through readAvailable to feedEmulator, which logs them and
 * updates the screen; the emulator's answers to queries go back through the same descriptor. The
 * waiting calls repeat that reading until a condition holds, and reap records the end of the
 * program in waitStatus_, which the other methods consult. The harness keeps the slave side open
 * as well, so the terminal's modes can be read after the program has ended.
 */
#include "tests/e2e/PtySession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/e2e/Glyphs.h"

namespace qv::e2e {

using Clock = std::chrono::steady_clock;

namespace {

// Reads errno, so it must be called straight after the failed call, before anything else can
// change it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Close-on-exec matters most for the master: a program that inherited it would keep the terminal
// alive after hangUp closes the harness's copy. A flag of 0 leaves the status flags alone.
void setFlag(int fd, int flag) {
  if (::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC) < 0) fail("fcntl");
  if (flag != 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | flag) < 0) fail("fcntl");
}

// The terminal's colour numbers run red before blue; the PC's run blue
// before red, so bits 0 and 2 trade places.
int pcColorOfTerminalIndex(int index) {
  // Bits 1 and 3, green and brightness, stay put. Terminal red 1 becomes PC 4, and bright blue 12
  // (8 + 4) becomes 9 (8 + 1).
  return (index & 0b1010) | ((index & 1) << 2) | ((index & 4) >> 2);
}

// The PC palette as RGB, for terminals that were sent direct colours.
constexpr std::uint32_t PcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Gives the PC colour from 0 to 15, or -1 for one the PC palette lacks, so a wrong colour shows up
// in a comparison instead of being rounded to a near one.
int pcColor(const VTermColor& color, bool bold, int defaultColor) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return defaultColor;
  if (VTERM_COLOR_IS_INDEXED(&color)) {
    int index = color.indexed.idx;
    if (index >= 16) return -1;
    // An 8-colour terminal shows the bright colours as bold.
    if (bold && index < 8) index += 8;
    return pcColorOfTerminalIndex(index);
  }
  const std::uint32_t rgb =
      (std::uint32_t{color.rgb.red} << 16) | (std::uint32_t{color.rgb.green} << 8) | color.rgb.blue;
  const auto* found = std::find(std::begin(PcPalette), std::end(PcPalette), rgb);
  return found == std::end(PcPalette) ? -1 : static_cast<int>(found - std::begin(PcPalette));
}

// The child of the harness, already leading the session on the terminal:
// starts the program in a process group of its own in the foreground, tells
// the harness its pid, and ends as the program ends. Only calls that are safe
// between fork and exec.
[[noreturn]] void runAsShellJob(char* const argv[], char* const envp[], int reportFd) {
  // Both sides of this fork call setpgid, so the group exists whichever runs first. SIGTTOU is
  // ignored around tcsetpgrp because a background group that calls it would be stopped; the
  // default returns before execve, since an ignored signal stays ignored in the new program.
  const pid_t job = ::fork();
  if (job < 0) ::_exit(126);
  if (job == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::setpgid(job, job);
  // The shell outlives a hang-up, so that the program's own status is seen.
  ::signal(SIGHUP, SIG_IGN);
  // The pid is sent only after setpgid, so the harness never learns of a job that has no group of
  // its own yet.
  [[maybe_unused]] const ssize_t written = ::write(reportFd, &job, sizeof job);
  ::close(reportFd);
  int status = 0;
  while (::waitpid(job, &status, 0) < 0) {
    if (errno != EINTR) ::_exit(126);
  }
  // An exit status is passed on as it is. For a death by signal this process kills itself with the
  // same signal, so that the harness sees the real cause; 128 plus the number is left for the case
  // that it survives.
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  ::signal(WTERMSIG(status), SIG_DFL);
  ::kill(::getpid(), WTERMSIG(status));
  ::_exit(128 + WTERMSIG(status));
}

}  // namespace

struct EmulatorEvents {
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session.cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) {
      session.altScreen_ = value->boolean != 0;
      // Stays true once set, so a visit to the alternate screen is still known after the program
      // has left it.
      session.altScreenUsed_ = session.altScreenUsed_ || session.altScreen_;
    }
    return 1;
  }

  // Answers to the program's queries (cursor position, device attributes)
  // go back to it like a real terminal's.
  static void output(const char* bytes, std::size_t length, void* user) {
    auto& session = *static_cast<PtySession*>(user);
    if (session.master_ < 0) return;
    while (length > 0) {
      const ssize_t written = ::write(session.master_, bytes, length);
      // The master does not block, so when it is full the rest of the answer is dropped rather
      // than waited for inside the emulator.
      if (written <= 0) return;
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
  }

  // The emulator keeps a pointer to this table, not a copy, so it must outlive every session;
  // static storage sees to that.
  static constexpr VTermScreenCallbacks Callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = termProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

// The emulator is given this object's address for its callbacks, so the session must not move. The
// initial screen is fed before the program starts, which lets a test see what the program leaves
// or clears.
PtySession::PtySession(SessionOptions options) : rows_(options.rows), columns_(options.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, EmulatorEvents::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &EmulatorEvents::Callbacks, this);
  vterm_screen_reset(screen_, 1);
  feedEmulator(options.initialScreen);
  start(options);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !waitStatus_) {
    // As a shell job the program is not the direct child, and killing the shell alone would leave
    // it running.
    if (programPid_ != pid_) ::kill(programPid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  for (int fd : {master_, slave_, pidFd_}) {
    if (fd >= 0) ::close(fd);
  }
  vterm_free(vterm_);
}

void PtySession::start(const SessionOptions& options) {
  winsize size{};
  // Without this the size stays 0 by 0, which is how a terminal says that it does not know its
  // size.
  if (options.reportsSize) {
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
  }
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) < 0) fail("openpty");
  setFlag(master_, O_NONBLOCK);
  setFlag(slave_, 0);
  // Taken before the program can run, so later modes can be compared with an untouched terminal.
  if (::tcgetattr(slave_, &modesAtStart_) < 0) fail("tcgetattr");
  spawn(options);
}

void PtySession::runNext(const SessionOptions& options) {
  // The old status must be in before pid_ is overwritten, or that process could no longer be
  // reaped. Screen, log and terminal modes carry over to the next program.
  if (!waitStatus_) throw std::logic_error("the program on the terminal still runs");
  if (pidFd_ >= 0) ::close(pidFd_);
  pidFd_ = -1;
  waitStatus_.reset();
  spawn(options);
}

void PtySession::spawn(const SessionOptions& options) {
  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  for (const std::string& word : options.launcher) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(options.executable.c_str()));
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : options.environment)
    envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  int report[2] = {-1, -1};
  if (options.asShellJob && ::pipe2(report, O_CLOEXEC) < 0) fail("pipe");

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    // A blocked or ignored signal would survive execve, so the mask and the dispositions of the
    // test runner are cleared here.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGCHLD}) {
      ::signal(signal, SIG_DFL);
    }
    // A new session with the pseudo-terminal as its controlling terminal.
    const int slave = ::dup(slave_);
    // login_tty starts the session, makes the slave its controlling terminal and puts it on
    // descriptors 0 to 2.
    if (slave < 0 || ::login_tty(slave) < 0) ::_exit(126);
    if (options.asShellJob) runAsShellJob(argv.data(), envp.data(), report[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  programPid_ = pid_;
  if (options.asShellJob) {
    ::close(report[1]);
    pid_t job = -1;
    ssize_t got;
    // Blocks until the shell reports. If it dies first, the closed pipe gives 0 bytes and
    // programPid_ stays the direct child.
    do {
      got = ::read(report[0], &job, sizeof job);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof job)) programPid_ = job;
    ::close(report[0]);
  }
  // Becomes readable when the direct child ends, so one poll can watch output and exit together;
  // it is -1 where the kernel lacks the call.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      // The program is not reading; take its output so it can go on.
      pollOnce(milliseconds{10});
    } else if (written < 0 && errno != EINTR) {
      fail("write to the terminal");
    }
  }
}

void PtySession::sendSignal(int signal) {
  if (programPid_ > 0 && !waitStatus_) ::kill(programPid_, signal);
}

void PtySession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator is resized before the kernel signals SIGWINCH, so that a redraw meets a screen of
  // the new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0 && ::ioctl(master_, TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
}

void PtySession::hangUp() {
  // Output still in the terminal would be lost with the master, so it is taken first.
  readAvailable();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

bool PtySession::waitUntil(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Reading comes before the first test, so even a timeout of 0 judges the output that has
    // already arrived.
    readAvailable();
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds{0}) return false;
    pollOnce(left);
  }
}

bool PtySession::waitForText(int row, int column, std::string_view utf8, milliseconds timeout) {
  // The length is in characters, not bytes: "═" takes three bytes but one cell.
  const int length = static_cast<int>(codePoints(utf8).size());
  return waitUntil([&] { return text(row, column, length) == utf8; }, timeout);
}

std::optional<int> PtySession::waitForExit(milliseconds timeout) {
  waitUntil([this] { return exited(); }, timeout);
  // The program may have written between the last read and its reaping; this takes in those final
  // bytes.
  readAvailable();
  return waitStatus_;
}

std::optional<int> PtySession::waitForExitUnread(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!waitStatus_) {
    // Only the status is collected here. Using waitUntil would read the output, and the program
    // would no longer face a terminal that nobody reads.
    reap(false);
    // Rounded up: a wait of 1 ms waits, rather than ending at once.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (waitStatus_ || left <= milliseconds{0}) break;
    pollfd exit{pidFd_, POLLIN, 0};
    // Without a process descriptor the end is noticed by looking often.
    ::poll(&exit, pidFd_ >= 0 ? 1 : 0,
           static_cast<int>(pidFd_ >= 0 ? left.count() : std::min<long>(left.count(), 10)));
  }
  return waitStatus_;
}

int PtySession::unreadBytes() const {
  int count = 0;
  if (master_ < 0 || ::ioctl(master_, FIONREAD, &count) < 0) return 0;
  return count;
}

// Status flags belong to the open terminal, which the program's descriptors share, so an
// O_NONBLOCK it sets on its input shows here.
int PtySession::statusFlags() const { return ::fcntl(slave_, F_GETFL); }

void PtySession::readAvailable() {
  char buffer[4096];
  while (master_ >= 0) {
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      feedEmulator(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // EAGAIN: nothing more for now; EIO: every writer is gone
  }
  if (!waitStatus_) reap(false);
}

// Waits until output arrives, the program ends, or the time is up.
void PtySession::pollOnce(milliseconds timeout) {
  pollfd fds[2];
  nfds_t count = 0;
  if (master_ >= 0) fds[count++] = {master_, POLLIN, 0};
  if (pidFd_ >= 0 && !waitStatus_) fds[count++] = {pidFd_, POLLIN, 0};
  // Without a process descriptor the end is noticed by looking often.
  const bool watchesExit = pidFd_ >= 0 || waitStatus_.has_value();
  const auto wait = watchesExit ? timeout : std::min(timeout, milliseconds{10});
  // The terminal is closed and the program reaped, so nothing can arrive and sleeping would only
  // use up the timeout.
  if (count == 0 && watchesExit) return;
  ::poll(fds, count, static_cast<int>(wait.count()));
  readAvailable();
}

void PtySession::reap(bool block) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  // With WNOHANG a running child gives 0, which leaves the status empty.
  if (done == pid_) waitStatus_ = status;
}

void PtySession::feedEmulator(std::string_view bytes) {
  output_.append(bytes);
  // The callbacks run inside this call, so the cursor and screen flags are up to date when it
  // returns.
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

CellInfo PtySession::cell(int row, int column) const {
  VTermScreenCell cell{};
  // Rows and columns count from 1 here, as in the tests, and from 0 in the emulator.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellInfo info;
  info.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  // Reverse video would swap what the eye sees; the program never asks for it.
  info.foreground = pcColor(cell.fg, cell.attrs.bold != 0, 7);
  info.background = pcColor(cell.bg, false, 0);
  info.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  info.blink = cell.attrs.blink != 0;
  return info;
}

std::string PtySession::text(int row, int column, int length) const {
  std::string out;
  // Columns past the right edge are left out, so the text can be shorter than asked for.
  for (int c = column; c < column + length && c <= columns_; ++c)
    out += utf8(cell(row, c).character);
  return out;
}

std::string PtySession::rowText(int row) const { return text(row, 1, columns_); }

std::optional<std::uint8_t> PtySession::codeAt(int row, int column) const {
  // Empty for a glyph outside code page 437; a blank gives 32.
  return cp437Code(cell(row, column).character);
}

int PtySession::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtySession::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

std::optional<termios> PtySession::currentModes() const {
  termios modes{};
  if (::tcgetattr(slave_, &modes) < 0) return std::nullopt;
  return modes;
}

std::string describeWaitStatus(std::optional<int> status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit status " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status))
    return std::string("killed by signal ") + ::strsignal(WTERMSIG(*status));
  return "wait status " + std::to_string(*status);
}

}  // namespace qv::e2e
