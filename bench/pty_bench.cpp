// The real program on a pseudo-terminal at 80x25, read through a terminal
// emulator: wake-ups and CPU at every wait (and, for comparison, those of
// less waiting for a key on the same terminal), the bytes of each screen
// against the cells it changed, key echo latency, start-up time, and how
// soon an end signal ends it. Prints each figure with its target; a miss is
// reported, not failed, because machines differ.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/PtySession.h"

namespace qv::bench {
namespace {

using e2e::PtySession;
using e2e::SessionOptions;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds IdleSpan{5000};
// Lets a screen's drawing finish before a span at rest starts.
constexpr milliseconds Settle{200};
constexpr int EchoSamples = 1000;
constexpr int EchoRunLength = 40;  // digits typed before the line is erased again
constexpr int StartRuns = 20;
constexpr int ClockRewrites = 6;
constexpr int LongLoanPages = 20;  // 360 months in pages of 18

constexpr const char* TitlePrompt = "Press SPACEBAR to continue or the X Key to EXIT";
constexpr const char* AmountPrompt = "AMOUNT OF THE LOAN   $ ? ";
constexpr int AmountInputColumn = 26;
constexpr const char* Backspace = "\x7f";

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

SessionOptions programOptions() {
  SessionOptions options;
  options.executable = QUORVANDELITE_EXECUTABLE;
  return options;  // TERM=xterm-256color, LANG=C.UTF-8 by default
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool titleComplete(const PtySession& s) {
  // The prompt row and both clock lines (date and time digits).
  return s.text(21, 15, 47) == TitlePrompt && isDigit(s.cell(18, 34).character) &&
         isDigit(s.cell(18, 43).character) && isDigit(s.cell(19, 35).character) &&
         isDigit(s.cell(19, 42).character);
}

bool screenContains(const PtySession& s, const std::string& utf8) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.rowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

// Keeps reading the program's output for a while, so it never blocks on it.
void drain(PtySession& s, milliseconds span) {
  s.waitUntil([] { return false; }, span);
}

[[noreturn]] void giveUp(const PtySession& s, const std::string& what) {
  std::fprintf(stderr, "pty_bench: %s; the screen shows:\n", what.c_str());
  for (int row = 1; row <= s.rows(); ++row) std::fprintf(stderr, "|%s|\n", s.rowText(row).c_str());
  std::exit(2);
}

void expect(PtySession& s, const std::function<bool()>& condition, const std::string& what) {
  if (!s.waitUntil(condition)) giveUp(s, "no " + what);
}

void expectText(PtySession& s, const std::string& text) {
  expect(
      s, [&] { return screenContains(s, text); }, "\"" + text + "\"");
}

// What the kernel counts for a process: its CPU time in nanoseconds (from
// /proc/<pid>/schedstat) and how often it was switched out, voluntarily
// (it went to sleep) or not (from /proc/<pid>/status): each wake-up of a
// sleeping process ends in one of them.
struct ProcessCounts {
  double cpuSeconds = 0;
  long voluntary = 0;
  long involuntary = 0;
};

ProcessCounts processCounts(pid_t pid) {
  ProcessCounts counts;
  const std::string proc = "/proc/" + std::to_string(pid);
  if (std::ifstream sched(proc + "/schedstat"); sched) {
    unsigned long long runNs = 0;
    if (sched >> runNs) counts.cpuSeconds = static_cast<double>(runNs) * 1e-9;
  }
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    const long value = std::atol(line.c_str() + line.find(':') + 1);
    if (line.starts_with("voluntary_ctxt_switches:")) counts.voluntary = value;
    if (line.starts_with("nonvoluntary_ctxt_switches:")) counts.involuntary = value;
  }
  return counts;
}

// A process at rest: wake-ups a second (the involuntary switches among them:
// preempted while it ran) and the share of one core it used.
struct Rest {
  double wakeUpsPerSecond = 0;
  double involuntaryPerSecond = 0;
  double cpuPercent = 0;
};

Rest measureRest(PtySession& s, pid_t pid) {
  drain(s, Settle);
  const ProcessCounts before = processCounts(pid);
  const auto start = Clock::now();
  drain(s, IdleSpan);
  const ProcessCounts after = processCounts(pid);
  const double wall = secondsOf(Clock::now() - start);
  if (s.exited()) giveUp(s, "the program ended while at rest");
  const long involuntary = after.involuntary - before.involuntary;
  const long all = after.voluntary - before.voluntary + involuntary;
  return {static_cast<double>(all) / wall, static_cast<double>(involuntary) / wall,
          100 * (after.cpuSeconds - before.cpuSeconds) / wall};
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The printed figures, one a line; one without a target is shown for
// information only.
class Figures {
 public:
  void report(const std::string& name, const std::string& value, const std::string& target,
              bool pass) {
    print(name, value, target, pass ? "PASS" : "MISS");
    if (!pass) ++misses_;
  }

  void inform(const std::string& name, const std::string& value) {
    print(name, value, "-", "info");
  }

  // The program at rest at a wait for a key (no wake-up at all), or at the
  // title (its clock's, about one a second).
  // A preemption while the title's clock runs is the machine's load, not a
  // wake-up the program asked for, so it is shown but not held against it.
  void rest(const std::string& where, const Rest& rest, bool clock) {
    const double asked = rest.wakeUpsPerSecond - rest.involuntaryPerSecond;
    report("wake-ups a second, " + where, wakeUpText(rest), clock ? "about 1" : "0",
           clock ? asked <= 1.5 : rest.wakeUpsPerSecond == 0);
    report("CPU at rest, " + where, format("%.4f %%", rest.cpuPercent), "< 0.05 %",
           rest.cpuPercent < 0.05);
  }

  // `less` waiting for a key on the same terminal, for comparison.
  void restOfLess(const Rest& rest) {
    inform("wake-ups a second, less waiting for a key", wakeUpText(rest));
    inform("CPU at rest, less waiting for a key", format("%.4f %%", rest.cpuPercent));
  }

  static std::string wakeUpText(const Rest& rest) {
    std::string text = format("%.1f", rest.wakeUpsPerSecond);
    if (rest.involuntaryPerSecond > 0)
      text += format(" (%.1f preempted)", rest.involuntaryPerSecond);
    return text;
  }

  static void print(const std::string& name, const std::string& value, const std::string& target,
                    const std::string& result) {
    std::printf("  %-58s %-26s %-10s %s\n", name.c_str(), value.c_str(), target.c_str(),
                result.c_str());
    std::fflush(stdout);
  }

  int misses() const { return misses_; }

 private:
  int misses_ = 0;
};

void startAtTitle(PtySession& s) {
  expect(
      s, [&] { return titleComplete(s); }, "title screen");
}

// What the terminal shows, cell by cell.
std::vector<e2e::CellInfo> cellsOf(const PtySession& s) {
  std::vector<e2e::CellInfo> cells;
  for (int row = 1; row <= s.rows(); ++row)
    for (int column = 1; column <= s.columns(); ++column) cells.push_back(s.cell(row, column));
  return cells;
}

// Whether two cells look alike: a blank shows only its background.
bool looksAlike(const e2e::CellInfo& a, const e2e::CellInfo& b) {
  if (a.character != b.character || a.background != b.background) return false;
  return a.character == U' ' || (a.foreground == b.foreground && a.blink == b.blink);
}

// The bytes that took the terminal from one screen to the next, and how
// many cells that changed: what a byte count is to be set against.
struct ScreenCost {
  std::size_t bytes = 0;
  int changedCells = 0;
};

class ScreenMeter {
 public:
  explicit ScreenMeter(const PtySession& s) : bytes_(s.output().size()), cells_(cellsOf(s)) {}

  // Called once the new screen is there and its output has been read.
  ScreenCost cost(const PtySession& s) const {
    ScreenCost cost{s.output().size() - bytes_, 0};
    const std::vector<e2e::CellInfo> now = cellsOf(s);
    for (std::size_t i = 0; i < now.size() && i < cells_.size(); ++i)
      if (!looksAlike(now[i], cells_[i])) ++cost.changedCells;
    return cost;
  }

 private:
  std::size_t bytes_;
  std::vector<e2e::CellInfo> cells_;
};

std::string costText(const ScreenCost& cost) {
  return std::to_string(cost.bytes) + " B, " + std::to_string(cost.changedCells) + " cells";
}

// Sends keys, waits for the screen they lead to and gives what it cost;
// `answer` (if given) receives the time from the keys to the screen.
ScreenCost screenCost(PtySession& s, const std::string& keys, const std::function<bool()>& shown,
                      const std::string& what, double* answerMs = nullptr) {
  drain(s, milliseconds{20});
  const ScreenMeter meter(s);
  const auto start = Clock::now();
  s.send(keys);
  expect(s, shown, what);
  if (answerMs != nullptr) *answerMs = secondsOf(Clock::now() - start) * 1000;
  // The frame is one write; take any part of it the emulator has not read.
  drain(s, milliseconds{20});
  return meter.cost(s);
}

// `less` on a terminal of the same kind (the very pseudo-terminal the
// program ran on), waiting for a key in a file of a few hundred lines.
Rest restOfLess(PtySession& s) {
  char path[] = "/tmp/quorvandelite-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) giveUp(s, "no temporary file for less");
  std::string text;
  for (int line = 1; line <= 500; ++line) text += "line " + std::to_string(line) + " of a file\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    giveUp(s, "the temporary file for less");
  ::close(fd);
  SessionOptions options;
  options.executable = "/usr/bin/less";
  options.arguments = {path};
  options.environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                         "LESSHISTFILE=-"};
  s.runNext(options);
  expectText(s, "line 1 of a file");
  const Rest rest = measureRest(s, s.pid());
  s.send("q");
  s.waitForExit();
  ::unlink(path);
  return rest;
}

// The title: its first frame, its rest, the rest behind the size notice;
// then, on the same terminal, less at rest.
void title(Figures& out) {
  PtySession s(programOptions());
  const ScreenMeter blank(s);
  startAtTitle(s);
  drain(s, milliseconds{100});
  const ScreenCost first = blank.cost(s);
  out.report("bytes, the title's first frame", costText(first), "<= 1200 B", first.bytes <= 1200);
  out.rest("title screen", measureRest(s, s.pid()), true);
  s.resize(20, 60);
  expectText(s, "Ctrl+C quits.");
  out.rest("behind the size notice", measureRest(s, s.pid()), false);
  s.resize(25, 80);
  startAtTitle(s);
  s.send("x");
  s.waitForExit();
  if (::access("/usr/bin/less", X_OK) == 0)
    out.restOfLess(restOfLess(s));
  else
    out.inform("less waiting for a key", "not installed");
}

// A 360-month loan: the bytes of each screen on the way and of each page
// paged to the end, and the rest at a page break, at the totals' wait and
// at the restart prompt.
void longSchedule(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  out.inform("bytes, the entry screen",
             costText(screenCost(
                 s, " ", [&] { return screenContains(s, AmountPrompt); }, "entry screen")));
  s.send("100000\r6\r360");
  drain(s, milliseconds{50});
  out.inform("bytes, the payment screen and the menu",
             costText(screenCost(
                 s, "\r", [&] { return s.text(13, 1, 2) == "? "; }, "menu prompt")));
  const auto pageShown = [&](int page) {
    return s.text(22, 1, 5) == format(" %-3.0f ", page * 18.0) && !s.cursorVisible();
  };
  out.inform("bytes, the first schedule page",
             costText(screenCost(
                 s, "1\r", [&] { return pageShown(1); }, "first schedule page")));
  out.rest("schedule page break", measureRest(s, s.pid()), false);

  ScreenCost total;
  ScreenCost largest;
  std::vector<double> pageTimes;  // a key at a page break, answered
  for (int page = 2; page <= LongLoanPages; ++page) {
    double answer = 0;
    const ScreenCost cost = screenCost(
        s, " ", [&] { return pageShown(page); }, "schedule page " + std::to_string(page), &answer);
    pageTimes.push_back(answer);
    total.bytes += cost.bytes;
    total.changedCells += cost.changedCells;
    if (cost.bytes > largest.bytes) largest = cost;
  }
  const int pages = LongLoanPages - 1;
  const ScreenCost average{total.bytes / pages, total.changedCells / pages};
  out.report("bytes per schedule page (average)", costText(average), "<= 600 B",
             average.bytes <= 600);
  out.report("bytes, largest schedule page", costText(largest), "<= 600 B", largest.bytes <= 600);
  out.inform("key at a page break to the next page, median",
             format("%.3f ms", percentile(pageTimes, 0.5)));

  out.inform(
      "bytes, the totals",
      costText(screenCost(
          s, " ", [&] { return screenContains(s, "PRESS ANY KEY TO CONTINUE "); }, "totals")));
  out.rest("totals' wait", measureRest(s, s.pid()), false);
  s.send("k");
  expect(
      s, [&] { return s.text(23, 1, 2) == "? "; }, "menu after the totals");
  out.inform(
      "bytes, the restart prompt",
      costText(screenCost(
          s, "3\r", [&] { return screenContains(s, " <R>estart  <D>os"); }, "restart prompt")));
  out.rest("restart prompt", measureRest(s, s.pid()), false);
  s.send("d");
  s.waitForExit();
}

// Digits typed at the amount prompt, each timed until the emulator shows it.
void echoLatency(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  s.send(" ");
  expectText(s, AmountPrompt);
  drain(s, milliseconds{50});

  std::vector<double> samples;
  samples.reserve(EchoSamples);
  int typed = 0;
  while (static_cast<int>(samples.size()) < EchoSamples) {
    const char32_t digit = U'1' + static_cast<char32_t>(samples.size() % 9);
    const int column = AmountInputColumn + typed;
    const auto start = Clock::now();
    s.send(std::string(1, static_cast<char>(digit)));
    expect(
        s, [&] { return s.cell(9, column).character == digit; }, "echo of a digit");
    samples.push_back(secondsOf(Clock::now() - start) * 1000);
    if (++typed == EchoRunLength) {
      // Back to an empty line, untimed.
      for (; typed > 0; --typed) {
        s.send(Backspace);
        const int erased = AmountInputColumn + typed - 1;
        expect(
            s, [&] { return s.cell(9, erased).character == U' '; }, "erased digit");
      }
    }
  }
  const double median = percentile(samples, 0.5);
  out.report("key echo, median", format("%.3f ms", median), "< 2 ms", median < 2.0);
  out.inform("key echo, 90th percentile", format("%.3f ms", percentile(samples, 0.9)));
  out.inform("key echo, worst", format("%.3f ms", percentile(samples, 1.0)));
}

// Start-up to the full title screen.
void startUp(Figures& out) {
  std::vector<double> times;
  for (int run = 0; run < StartRuns; ++run) {
    const auto start = Clock::now();
    PtySession s(programOptions());
    startAtTitle(s);
    times.push_back(secondsOf(Clock::now() - start) * 1000);
    s.send("x");
    s.waitForExit();
  }
  const double median = percentile(times, 0.5);
  out.report("start to full title screen, median of 20", format("%.2f ms", median), "< 20 ms",
             median < 20.0);
  out.inform("start to full title screen, slowest", format("%.2f ms", percentile(times, 1.0)));
}

// The clock lines on the title screen: the bytes of one rewrite, and how far
// apart the rewrites come. A rewrite shows only when the second has changed,
// so the gaps measure the 1000 polls when those take a second or more.
void clockRewrites(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  std::vector<double> gaps;
  ScreenCost rewrite;
  std::optional<Clock::time_point> last;
  for (int count = 0; count <= ClockRewrites; ++count) {
    const ScreenMeter meter(s);
    const std::size_t before = s.output().size();
    expect(
        s, [&] { return s.output().size() != before; }, "clock rewrite");
    const auto now = Clock::now();
    if (last) gaps.push_back(secondsOf(now - *last) * 1000);
    last = now;
    drain(s, milliseconds{20});
    rewrite = meter.cost(s);
  }
  out.inform("bytes, a clock rewrite", costText(rewrite));
  out.inform("title clock rewrites apart, median", format("%.0f ms", percentile(gaps, 0.5)));
}

// Resizes the window again and again without reading, until the terminal's
// buffers are full and the program's output waits.
void stall(PtySession& s) {
  for (int i = 0; i < 400; ++i) {
    s.resize(i % 2 == 0 ? 26 : 25, i % 2 == 0 ? 81 : 80);
    s.waitForExitUnread(milliseconds{1});
  }
}

// From an end signal to the end of the process, with the terminal reading
// and with a terminal that stopped reading (nothing is read meanwhile).
void endSignals(Figures& out) {
  constexpr int Runs = 5;
  for (const int signal : {SIGTERM, SIGHUP}) {
    for (const bool stalled : {false, true}) {
      std::vector<double> times;
      for (int run = 0; run < Runs; ++run) {
        PtySession s(programOptions());
        startAtTitle(s);
        if (stalled) stall(s);
        const auto start = Clock::now();
        s.sendSignal(signal);
        if (!s.waitForExitUnread(milliseconds{5000})) giveUp(s, "no end after a signal");
        times.push_back(secondsOf(Clock::now() - start) * 1000);
      }
      const double slowest = percentile(times, 1.0);
      out.report(std::string(::strsignal(signal)) + " to the end, " +
                     (stalled ? "terminal not reading" : "at the title") + ", slowest of 5",
                 format("%.2f ms", slowest), "< 100 ms", slowest < 100);
    }
  }
}

}  // namespace
}  // namespace qv::bench

int main() {
  using namespace qv::bench;
  std::printf("Quorvandelite on a pseudo-terminal, 80x25, TERM=xterm-256color, LANG=C.UTF-8\n");
  Figures figures;
  Figures::print("figure", "value", "target", "result");
  startUp(figures);
  title(figures);
  clockRewrites(figures);
  echoLatency(figures);
  longSchedule(figures);
  endSignals(figures);
  const int misses = figures.misses();
  std::printf("%s\n", misses == 0 ? "All targets met."
                                  : (std::to_string(misses) + " target(s) missed.").c_str());
  return 0;
}
