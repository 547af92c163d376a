// The real program on a pseudo-terminal at 80x25, read through a terminal
// emulator: CPU while it waits, key echo latency, bytes per screen and the
// start-up time. Prints each figure with its target; a miss is reported, not
// failed, because machines differ.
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
// Lets a screen's drawing finish before an idle span starts.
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

// The CPU time of a process so far, in seconds: the scheduler's own count in
// nanoseconds where the kernel gives it, else utime + stime in clock ticks.
struct CpuTime {
  double precise = -1;  // from /proc/<pid>/schedstat
  double ticks = -1;    // from /proc/<pid>/stat
};

CpuTime cpuTime(pid_t pid) {
  CpuTime t;
  const std::string proc = "/proc/" + std::to_string(pid);
  if (std::ifstream sched(proc + "/schedstat"); sched) {
    unsigned long long runNs = 0;
    if (sched >> runNs) t.precise = static_cast<double>(runNs) * 1e-9;
  }
  if (std::ifstream statFile(proc + "/stat"); statFile) {
    std::string line;
    std::getline(statFile, line);
    // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int number = 3; rest >> field; ++number) {
      if (number == 14) utime = std::stoull(field);
      if (number == 15) {
        stime = std::stoull(field);
        t.ticks = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        break;
      }
    }
  }
  return t;
}

struct IdleLoad {
  double percent = 0;       // of one core, by the precise count where there is one
  double tickPercent = -1;  // by utime + stime
};

IdleLoad measureIdle(PtySession& s) {
  drain(s, Settle);
  const CpuTime before = cpuTime(s.pid());
  const auto start = Clock::now();
  drain(s, IdleSpan);
  const CpuTime after = cpuTime(s.pid());
  const double wall = secondsOf(Clock::now() - start);
  if (s.exited()) giveUp(s, "program ended while idle");
  IdleLoad load;
  if (before.ticks >= 0) load.tickPercent = 100 * (after.ticks - before.ticks) / wall;
  load.percent =
      before.precise >= 0 ? 100 * (after.precise - before.precise) / wall : load.tickPercent;
  return load;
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

  void idle(const std::string& where, const IdleLoad& load) {
    std::string value = format("%.2f %%", load.percent);
    if (load.tickPercent >= 0) value += format(" (stat %.1f %%)", load.tickPercent);
    report("idle CPU, " + where, value, "< 1 %", load.percent < 1.0);
  }

  static void print(const std::string& name, const std::string& value, const std::string& target,
                    const std::string& result) {
    std::printf("  %-44s %-22s %-10s %s\n", name.c_str(), value.c_str(), target.c_str(),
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

void enterLoan(PtySession& s, const std::string& amount, const std::string& rate,
               const std::string& months) {
  s.send(" ");
  expectText(s, AmountPrompt);
  s.send(amount + "\r" + rate + "\r" + months + "\r");
  expect(
      s, [&] { return s.text(13, 1, 2) == "? "; }, "menu prompt");
}

// Title, then the restart prompt; with the bytes of the payment screen.
void titleAndRestartPrompt(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  out.idle("title screen", measureIdle(s));

  s.send(" ");
  expectText(s, AmountPrompt);
  s.send("10000\r10\r12");
  // The echo of the months is long over by then.
  drain(s, milliseconds{100});
  const std::size_t before = s.output().size();
  s.send("\r");
  expect(
      s, [&] { return s.text(13, 1, 2) == "? "; }, "menu prompt");
  drain(s, milliseconds{50});
  const double bytes = static_cast<double>(s.output().size() - before);
  out.inform("bytes, payment screen and menu", format("%.0f B", bytes));

  s.send("3\r");
  expectText(s, " <R>estart  <D>os");
  out.idle("restart prompt", measureIdle(s));
  s.send("d");
  s.waitForExit();
}

// A 360-month loan: idle at the first page break, the bytes of each page
// paged to the end, idle at the totals' wait.
void longSchedule(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  enterLoan(s, "100000", "6", "360");
  s.send("1\r");
  const auto pageShown = [&](int page) {
    return s.text(22, 1, 5) == format(" %-3.0f ", page * 18.0) && !s.cursorVisible();
  };
  expect(
      s, [&] { return pageShown(1); }, "first schedule page");
  out.idle("schedule page break", measureIdle(s));

  std::size_t pageBytes = 0;
  std::size_t largest = 0;
  std::vector<double> pageTimes;  // a key at a poll wait, answered
  for (int page = 2; page <= LongLoanPages; ++page) {
    drain(s, milliseconds{5});
    const std::size_t before = s.output().size();
    const auto start = Clock::now();
    s.send(" ");
    expect(
        s, [&] { return pageShown(page); }, "schedule page " + std::to_string(page));
    pageTimes.push_back(secondsOf(Clock::now() - start) * 1000);
    // The frame is one write; take any part of it the emulator has not read.
    drain(s, milliseconds{10});
    const std::size_t bytes = s.output().size() - before;
    pageBytes += bytes;
    largest = std::max(largest, bytes);
  }
  const double average = static_cast<double>(pageBytes) / (LongLoanPages - 1);
  out.report("bytes per schedule page (average)", format("%.0f B", average), "< 4096 B",
             average < 4096);
  out.inform("bytes, largest schedule page", format("%.0f B", static_cast<double>(largest)));
  out.inform("key at a page break to the next page, median",
             format("%.3f ms", percentile(pageTimes, 0.5)));

  s.send(" ");
  expectText(s, "PRESS ANY KEY TO CONTINUE ");
  out.idle("totals' wait", measureIdle(s));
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

// Start-up to the full title screen, and the bytes of that screen.
void startUp(Figures& out) {
  std::vector<double> times;
  std::vector<std::size_t> titleBytes;
  for (int run = 0; run < StartRuns; ++run) {
    const auto start = Clock::now();
    PtySession s(programOptions());
    startAtTitle(s);
    times.push_back(secondsOf(Clock::now() - start) * 1000);
    // Everything of the first frame, well before the clock's next rewrite.
    drain(s, milliseconds{100});
    titleBytes.push_back(s.output().size());
    s.send("x");
    s.waitForExit();
  }
  const double median = percentile(times, 0.5);
  const auto [fewest, most] = std::minmax_element(titleBytes.begin(), titleBytes.end());
  std::string bytes = format("%.0f B", static_cast<double>(*fewest));
  if (*most != *fewest) bytes += format(" to %.0f", static_cast<double>(*most));
  out.inform("bytes, title screen (start-up included)", bytes);
  out.report("start to full title screen, median of 20", format("%.2f ms", median), "< 20 ms",
             median < 20.0);
  out.inform("start to full title screen, slowest", format("%.2f ms", percentile(times, 1.0)));
}

// The clock lines on the title screen: the bytes of one rewrite, and how far
// apart the rewrites come. A rewrite shows only when the second has changed,
// so the gaps measure the 1000 polls when those take a second or more; polls
// much faster than that would show as idle CPU instead.
void clockRewrites(Figures& out) {
  PtySession s(programOptions());
  startAtTitle(s);
  std::vector<double> gaps;
  std::size_t rewriteBytes = 0;
  std::optional<Clock::time_point> last;
  for (int rewrite = 0; rewrite <= ClockRewrites; ++rewrite) {
    const std::size_t before = s.output().size();
    expect(
        s, [&] { return s.output().size() != before; }, "clock rewrite");
    const auto now = Clock::now();
    if (last) gaps.push_back(secondsOf(now - *last) * 1000);
    last = now;
    drain(s, milliseconds{20});
    rewriteBytes = s.output().size() - before;
  }
  out.inform("bytes, last clock rewrite", format("%.0f B", static_cast<double>(rewriteBytes)));
  out.inform("title clock rewrites apart, median", format("%.0f ms", percentile(gaps, 0.5)));
}

}  // namespace
}  // namespace qv::bench

int main() {
  using namespace qv::bench;
  std::printf("Quorvandelite on a pseudo-terminal, 80x25, TERM=xterm-256color, LANG=C.UTF-8\n");
  Figures figures;
  Figures::print("figure", "value", "target", "result");
  startUp(figures);
  clockRewrites(figures);
  echoLatency(figures);
  titleAndRestartPrompt(figures);
  longSchedule(figures);
  const int misses = figures.misses();
  std::printf("%s\n", misses == 0 ? "All targets met."
                                  : (std::to_string(misses) + " target(s) missed.").c_str());
  return 0;
}
