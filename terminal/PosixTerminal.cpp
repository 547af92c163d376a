#include "terminal/PosixTerminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/EscapedText.h"
#include "screen/BreakFlag.h"
#include "screen/SystemClock.h"
#include "terminal/Terminfo.h"

namespace qv {
namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

// The title rewrites its clock after 1000 polls of a millisecond: one quiet
// wait of a second covers them all, so the process wakes once a second there.
constexpr int PollsPerWait = 1000;

// How long the hand-back may wait for a terminal that takes no output.
constexpr std::chrono::milliseconds HandbackLimit{50};

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

DecoderTime monotonicNow() {
  return std::chrono::duration_cast<DecoderTime>(
      std::chrono::steady_clock::now().time_since_epoch());
}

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

// A positive whole number from the environment, or 0.
int environmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 && value < 10000 ? static_cast<int>(value) : 0;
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
    whyNot = "the terminal type " + quotedText(term) + " is unknown to terminfo";
    return nullptr;
  }
  Setup setup;
  setup.capabilities = terminfo::capabilities();
  if (!setup.capabilities.cursorAddress) {
    whyNot = "the terminal type " + quotedText(term) + " cannot move the cursor";
    return nullptr;
  }
  if (tcgetattr(InputFd, &setup.userModes) != 0) {
    whyNot = std::string("the terminal's modes cannot be read: ") + std::strerror(errno);
    return nullptr;
  }
  // The program keeps the user's output modes.
  if (expandsTabs(setup.userModes)) setup.capabilities.tabForward.clear();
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
  terminal->output_.append(terminal->capabilities_.cursorInvisible);
  terminal->shadow_.cursorVisibility = CursorVisibility::Hidden;
  terminal->output_.writeSome();
  return terminal;
}

PosixTerminal::PosixTerminal(Setup setup)
    : capabilities_(std::move(setup.capabilities)),
      bell_(std::move(setup.bell)),
      utf8_(setup.utf8),
      sizeFromEnvironment_{environmentNumber("LINES"), environmentNumber("COLUMNS")},
      keyTable_(terminalKeyTable(terminfo::keySequences(keyCapabilities()))),
      decoder_(keyTable_, utf8_),
      output_(OutputFd),
      signals_({InputFd, setup.userModes, output_.fd(), output_.sharesDescription(),
                capabilities_.exitAttributes + capabilities_.cursorNormal + "\r\n"}),
      modes_(InputFd, setup.userModes) {
  size_ = querySize();
}

PosixTerminal::~PosixTerminal() {
  if (!finished_ && inForeground(InputFd)) {
    output_.append(capabilities_.exitAttributes);
    output_.append(capabilities_.cursorNormal);
    output_.drain(HandbackLimit);
  }
  modes_.restore();
}

void PosixTerminal::finish(const TextScreen& screen, Handback how) {
  finished_ = true;
  // Sent to the background and ended there: the screen is someone else's.
  if (!inForeground(InputFd)) return;
  output_.append(renderFinalFrame(screen, shadow_, target(), how));
  output_.drain(HandbackLimit);
}

// The window's size as the kernel knows it; where it does not, LINES and
// COLUMNS, then the terminal type's own size, then 80 x 25.
TerminalSize PosixTerminal::querySize() const {
  winsize window{};
  if (ioctl(OutputFd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
    return {window.ws_row, window.ws_col};
  TerminalSize size;
  if (sizeFromEnvironment_.rows > 0)
    size.rows = sizeFromEnvironment_.rows;
  else if (terminfo::number("lines") > 0)
    size.rows = terminfo::number("lines");
  if (sizeFromEnvironment_.columns > 0)
    size.columns = sizeFromEnvironment_.columns;
  else if (terminfo::number("cols") > 0)
    size.columns = terminfo::number("cols");
  return size;
}

void PosixTerminal::present(const TextScreen& screen, bool cursorShown) {
  const bool same = cursorShown == lastCursorShown_ && sameCells(screen, lastModel_) &&
                    screen.cursorRow == lastModel_.cursorRow &&
                    screen.cursorColumn == lastModel_.cursorColumn &&
                    screen.currentColors.border == lastModel_.currentColors.border;
  if (!same) {
    lastModel_ = screen;
    lastCursorShown_ = cursorShown;
    frameDue_ = true;
  }
  paint();
}

// Once the terminal has taken everything sent before, the frame that is due
// goes out; until then the model may change again, and the frame painted is
// the newest.
void PosixTerminal::paint() {
  if (!output_.writeSome() || !frameDue_) return;
  frameDue_ = false;
  output_.append(renderFrame(lastModel_, lastCursorShown_, shadow_, target()));
  output_.writeSome();
}

void PosixTerminal::repaint() {
  size_ = querySize();
  shadow_.forget();
  frameDue_ = true;
  // Continued in the background: paint when it comes back to the front.
  if (inForeground(InputFd)) paint();
}

void PosixTerminal::suspend() {
  output_.append(renderFinalFrame(lastModel_, shadow_, target(), Handback::BelowTheScreen));
  output_.drain(HandbackLimit);
  modes_.restore();
  signals_.stopProcess();
  modes_.apply();
}

void PosixTerminal::handleSignals() {
  const PendingSignals pending = signals_.take();
  if (pending.endSignal != 0) throw ProgramEnd{EndCause::Signal, pending.endSignal};
  if (pending.suspendRequested) {
    suspend();
  } else if (pending.continued) {
    // Stopped and continued from outside: whoever ran meanwhile may have
    // changed the modes and the picture.
    modes_.apply();
  }
  if (pending.suspendRequested || pending.continued || pending.resized) repaint();
}

// The terminal has hung up (the input reads nothing any more): the end a
// hang-up signal makes, whichever of the two is noticed first.
void PosixTerminal::loseInput() { throw ProgramEnd{EndCause::Signal, SIGHUP}; }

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

// One wait for input, a signal, or room for the output that waits (which is
// then written); the signals are acted on here. True when input is there.
bool PosixTerminal::watch(int timeoutMs) {
  const bool writing = output_.pending();
  pollfd fds[3] = {
      {InputFd, POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}, {output_.fd(), POLLOUT, 0}};
  if (poll(fds, writing ? 3 : 2, timeoutMs) < 0) {
    if (errno == EINTR || errno == EAGAIN) return false;
    loseInput();
  }
  // The wake pipe is readable whenever a signal is pending, so a wait with
  // no signal costs no read of it.
  if (fds[1].revents & POLLIN) handleSignals();
  if (writing && fds[2].revents != 0) paint();
  if (fds[0].revents & POLLIN) return true;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) loseInput();
  return false;
}

// Only the notice shows, so the program must not act on keys it cannot show
// the answer to: it waits here until the window is big enough again.
void PosixTerminal::holdWhileTooSmall(KeyQueue& keys) {
  if (!tooSmall(size_)) return;
  quietPolls_ = 0;
  decoder_ = KeyDecoder(keyTable_, utf8_);
  while (tooSmall(size_)) {
    if (BreakFlag::take()) {
      // As checkBreak does: no key waits on, and the program ends.
      keys.clear();
      discardInput();
      endProgram();
    }
    paint();
    if (!watch(-1)) continue;
    char buffer[4096];
    const ssize_t count = read(InputFd, buffer, sizeof buffer);
    if (count > 0)
      beep();
    else if (count == 0 || (errno != EINTR && errno != EAGAIN))
      loseInput();
  }
  decoder_ = KeyDecoder(keyTable_, utf8_);
}

void PosixTerminal::waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) {
  holdWhileTooSmall(keys);
  paint();
  if (mode == WaitMode::Poll && quietPolls_ > 0) {
    --quietPolls_;
    return;
  }
  quietPolls_ = 0;
  const std::size_t before = keys.size();
  const DecoderTime start = monotonicNow();
  const int pollsInWait = mode == WaitMode::Poll && timeout.count() > 0 ? PollsPerWait : 1;
  const DecoderTime limit = start + timeout * pollsInWait;
  // The polls that the time waited so far stood for, this call included.
  auto coveredPolls = [&](DecoderTime now) {
    if (timeout.count() <= 0) return 1;
    return std::clamp(static_cast<int>((now - start) / timeout), 1, pollsInWait);
  };
  for (;;) {
    DecoderTime now = monotonicNow();
    if (keys.size() > before) {
      if (mode == WaitMode::Poll) quietPolls_ = coveredPolls(now) - 1;
      return;
    }
    if (mode == WaitMode::UntilKeyOrBreak && BreakFlag::isRaised()) return;
    const std::optional<DecoderTime> deadline = decoder_.deadline();
    if (deadline && now >= *deadline) {
      decoder_.tick(now, keys);
      continue;
    }
    if (mode == WaitMode::Poll && now >= limit) {
      // This call was one of the polls the wait covered; the others follow.
      quietPolls_ = coveredPolls(now) - 1;
      return;
    }

    int waitMs = -1;
    if (mode == WaitMode::Poll) waitMs = millisecondsUntil(now, limit);
    if (deadline) {
      const int untilDeadline = millisecondsUntil(now, *deadline);
      waitMs = waitMs < 0 ? untilDeadline : std::min(waitMs, untilDeadline);
    }
    if (watch(waitMs)) readInput(keys);
    // A resize to a window too small holds the program right here.
    if (tooSmall(size_)) {
      holdWhileTooSmall(keys);
      if (mode == WaitMode::Poll) return;
    }
  }
}

void PosixTerminal::discardInput() {
  tcflush(InputFd, TCIFLUSH);
  decoder_ = KeyDecoder(keyTable_, utf8_);
}

// A bell the terminal cannot take now would only ring late.
void PosixTerminal::beep() {
  if (output_.pending()) return;
  output_.append(bell_);
  output_.writeSome();
}

LocalTime PosixTerminal::localTime() { return systemLocalTime(); }

}  // namespace qv
