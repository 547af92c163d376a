#include "terminal/PosixTerminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "screen/BreakFlag.h"
#include "terminal/SystemClock.h"
#include "terminal/Terminfo.h"

namespace qv {
namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

DecoderTime monotonicNow() {
  return std::chrono::duration_cast<DecoderTime>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// An empty poll costs one wake-up of the process, and on a virtual machine
// the wake-up alone costs about 1 % of a core at 1000 polls a second: one
// wait covers this many poll times.
constexpr int PollsPerWait = 10;

// The whole milliseconds from `now` to `until` (both in whole milliseconds,
// so a wait that is not yet over is at least 1).
int millisecondsUntil(DecoderTime now, DecoderTime until) {
  return until <= now ? 0 : static_cast<int>((until - now).count());
}

// The cells as bytes: every empty poll compares the whole grid, and a byte
// compare of it is several times cheaper than one cell at a time.
static_assert(std::has_unique_object_representations_v<ScreenCell>);
bool sameCells(const TextScreen& left, const TextScreen& right) {
  return std::memcmp(left.cells.data(), right.cells.data(), sizeof left.cells) == 0;
}

}  // namespace

struct PosixTerminal::Setup {
  TerminalCapabilities capabilities;
  std::string bell;
  bool utf8 = false;
  termios userModes{};
};

std::unique_ptr<PosixTerminal> PosixTerminal::open(std::string& whyNot) {
  if (!isatty(InputFd) || !isatty(OutputFd)) {
    whyNot = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    whyNot = "TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  if (!terminfo::load(OutputFd)) {
    whyNot = std::string("the terminal type '") + term + "' is unknown to terminfo";
    return nullptr;
  }
  Setup setup;
  setup.capabilities = terminfo::capabilities();
  if (!setup.capabilities.cursorAddress) {
    whyNot = std::string("the terminal type '") + term + "' cannot move the cursor";
    return nullptr;
  }
  if (tcgetattr(InputFd, &setup.userModes) != 0) {
    whyNot = std::string("the terminal's modes cannot be read: ") + std::strerror(errno);
    return nullptr;
  }
  setup.bell = terminfo::text("bel");
  // Built from a char: g++ 12 warns falsely (-Wrestrict) on the literal.
  if (setup.bell.empty()) setup.bell = std::string(1, '\a');
  setup.utf8 = localeIsUtf8();

  std::unique_ptr<PosixTerminal> terminal(new PosixTerminal(std::move(setup)));
  if (!terminal->signals_.installed() || !terminal->modes_.apply()) {
    whyNot = std::string("the terminal cannot be set up: ") + std::strerror(errno);
    return nullptr;
  }
  // The program cannot read what the terminal shows: the model starts as
  // blanks in 7 on 0 and the shadow as unknown, so the first frame paints
  // the whole model. Until then only the cursor goes.
  terminal->output_ += terminal->capabilities_.cursorInvisible;
  terminal->shadow_.cursorVisibility = CursorVisibility::Hidden;
  terminal->flush();
  return terminal;
}

PosixTerminal::PosixTerminal(Setup setup)
    : capabilities_(std::move(setup.capabilities)),
      bell_(std::move(setup.bell)),
      utf8_(setup.utf8),
      keyTable_(terminalKeyTable(terminfo::keySequences(keyCapabilities()))),
      decoder_(keyTable_, utf8_),
      signals_(
          InputFd, setup.userModes,
          capabilities_.exitAttributes + capabilities_.cursorNormal + "\r\n"),
      modes_(InputFd, setup.userModes) {
  size_ = querySize();
}

PosixTerminal::~PosixTerminal() {
  if (!finished_ && inForeground(InputFd)) {
    output_ += capabilities_.exitAttributes;
    output_ += capabilities_.cursorNormal;
    flush();
  }
  modes_.restore();
}

void PosixTerminal::finish(const TextScreen& screen) {
  finished_ = true;
  // Sent to the background and ended there: the screen is someone else's.
  if (!inForeground(InputFd)) return;
  output_ += renderFinalFrame(screen, shadow_, target());
  flush();
}

TerminalSize PosixTerminal::querySize() const {
  winsize window{};
  if (ioctl(OutputFd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
    return {window.ws_row, window.ws_col};
  const int rows = terminfo::number("lines");
  const int columns = terminfo::number("cols");
  if (rows > 0 && columns > 0) return {rows, columns};
  return {};
}

void PosixTerminal::flush() {
  std::size_t done = 0;
  while (!outputGone_ && done < output_.size()) {
    const ssize_t written = write(OutputFd, output_.data() + done, output_.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      // Output was left non-blocking by someone else: wait until it drains.
      pollfd out{OutputFd, POLLOUT, 0};
      if (poll(&out, 1, 1000) <= 0) outputGone_ = true;
    } else {
      // The terminal is gone (EIO after a hang-up): stop writing to it.
      outputGone_ = true;
    }
  }
  output_.clear();
}

void PosixTerminal::present(const TextScreen& screen, bool cursorShown) {
  const bool same = cursorShown == lastCursorShown_ && sameCells(screen, lastModel_) &&
                    screen.cursorRow == lastModel_.cursorRow &&
                    screen.cursorColumn == lastModel_.cursorColumn &&
                    screen.currentColors.border == lastModel_.currentColors.border;
  if (same && shadow_.size == size_) return;
  lastModel_ = screen;
  lastCursorShown_ = cursorShown;
  output_ += renderFrame(screen, cursorShown, shadow_, target());
  flush();
}

void PosixTerminal::repaint() {
  size_ = querySize();
  shadow_.forget();
  // Continued in the background: paint when it comes back to the front.
  if (!inForeground(InputFd)) return;
  output_ += renderFrame(lastModel_, lastCursorShown_, shadow_, target());
  flush();
}

void PosixTerminal::suspend() {
  output_ += renderFinalFrame(lastModel_, shadow_, target());
  flush();
  modes_.restore();
  signals_.stopProcess();
  modes_.apply();
}

void PosixTerminal::handleSignals() {
  const PendingSignals pending = signals_.take();
  if (pending.endRequested) endProgram();
  if (pending.suspendRequested) {
    suspend();
  } else if (pending.continued) {
    // Stopped and continued from outside: whoever ran meanwhile may have
    // changed the modes and the picture.
    modes_.apply();
  }
  if (pending.suspendRequested || pending.continued || pending.resized) repaint();
}

void PosixTerminal::loseInput() {
  inputGone_ = true;
  endProgram();
}

void PosixTerminal::readInput(KeyQueue& keys) {
  char buffer[4096];
  const ssize_t count = read(InputFd, buffer, sizeof buffer);
  if (count > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), monotonicNow(), keys);
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Readable but nothing to read, or an error: the terminal has gone away.
  loseInput();
}

void PosixTerminal::waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) {
  flush();
  if (inputGone_) endProgram();
  if (mode == WaitMode::Poll && quietPolls_ > 0) {
    --quietPolls_;
    return;
  }
  quietPolls_ = 0;
  const std::size_t before = keys.size();
  const DecoderTime start = monotonicNow();
  const int pollsInWait = mode == WaitMode::Poll && timeout.count() > 0 ? PollsPerWait : 1;
  const DecoderTime limit = start + timeout * pollsInWait;
  for (;;) {
    if (keys.size() > before) return;
    if (mode == WaitMode::UntilKeyOrBreak && BreakFlag::isRaised()) return;
    DecoderTime now = monotonicNow();
    const std::optional<DecoderTime> deadline = decoder_.deadline();
    if (deadline && now >= *deadline) {
      decoder_.tick(now, keys);
      continue;
    }
    if (mode == WaitMode::Poll && now >= limit) {
      // This call was one of the polls the wait covered; the others follow.
      const auto covered = static_cast<int>((now - start) / timeout);
      quietPolls_ = std::clamp(covered, 1, pollsInWait) - 1;
      return;
    }

    int waitMs = -1;
    if (mode == WaitMode::Poll) waitMs = millisecondsUntil(now, limit);
    if (deadline) {
      const int untilDeadline = millisecondsUntil(now, *deadline);
      waitMs = waitMs < 0 ? untilDeadline : std::min(waitMs, untilDeadline);
    }
    pollfd fds[2] = {{InputFd, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, waitMs);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      loseInput();
    }
    // The wake pipe is readable whenever a signal is pending, so a wait with
    // no signal costs no read of it.
    if (fds[1].revents & POLLIN) handleSignals();
    if (fds[0].revents & POLLIN)
      readInput(keys);
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
      loseInput();
  }
}

void PosixTerminal::discardInput() {
  tcflush(InputFd, TCIFLUSH);
  decoder_ = KeyDecoder(keyTable_, utf8_);
}

void PosixTerminal::beep() {
  output_ += bell_;
  flush();
}

LocalTime PosixTerminal::localTime() { return systemLocalTime(); }

}  // namespace qv
