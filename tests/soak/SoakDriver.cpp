/*
 * Drives a program in a pseudo-terminal with random keystrokes and steering keys until a key count
 * or time limit is reached, stopping at the first failed check. The run loop starts a program
 * whenever no session is open and then takes one step: wait for rest, classify the screen, type a
 * random burst, steer and await the answer. When the program exits, endOfRun checks its status,
 * logs and terminal modes and drops the session, so the next round starts another. The first
 * process gets restricted keys while its memory is measured; failed checks throw Failure, which
 * the loop's caller turns into the report.
 */
#include "tests/soak/SoakDriver.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "terminal/KeyDecoder.h"
#include "tests/soak/SoakKeys.h"
#include "tests/soak/SoakScreens.h"
#include "tests/soak/SoakSteering.h"

namespace qv::soak {
namespace {

namespace fs = std::filesystem;

struct Size {
  int rows, columns;
};
// Below 80 x 25 in one direction or both, down to a single cell.
constexpr Size SmallSizes[] = {{23, 80}, {24, 79}, {20, 60}, {12, 40}, {3, 12}, {1, 1}};
// Each size has at least 25 rows and 80 columns, so the small-terminal notice must disappear
// again. Rows come first here, whereas the step history prints columns first.
constexpr Size LargeSizes[] = {{26, 81}, {30, 100}, {43, 132}, {25, 90}, {50, 200}};
constexpr Size NormalSize{25, 80};

// The screens every soak must have steered through at least once.
constexpr Screen RequiredScreens[] = {Screen::Title,     Screen::Amount, Screen::Rate,
                                      Screen::Months,    Screen::Menu,   Screen::Override,
                                      Screen::PageBreak, Screen::Totals, Screen::RestartPrompt};

// A finding; the run stops at the first.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Totals over all program runs of one soak. A key may be several bytes long, so keys and bytes
// differ; visits also decides whether the required screens were covered.
struct Tally {
  long keys = 0;
  long bytes = 0;
  long runs = 0;
  long unchangedAnswers = 0;
  std::array<long, ScreenCount> visits{};
  std::array<long, KeyKindCount> kinds{};
  std::map<std::string, long> ends;
  std::set<std::string> knownSequencesSent;
};

// Measurements of the first process started. A pid of -1 means that it has not come to rest on its
// first screen yet, and a size of -1 means not measured. Setting done ends the phase and frees the
// keys for this process and later ones.
struct LongLived {
  pid_t pid = -1;
  long keys = 0;
  long rssFirstScreenKiB = -1;
  long rssAllScreensKiB = -1;
  long rssEndKiB = -1;
  long rssPeakKiB = -1;
  bool done = false;
};

class Soak {
 public:
  explicit Soak(const Options& options);
  ~Soak();
  bool run();

 private:
  // Until the long-lived phase is over, keys are chosen so that they do not end the program,
  // because an end in that phase counts as a failure.
  KeyRules rules() const { return longLived_.done ? KeyRules::Free : KeyRules::KeepRunning; }
  double elapsedSeconds() const;

  void startProgram();
  void step();
  void resizeEpisode();
  void sendKeys(const std::vector<Keystroke>& keys);
  void sendSteer(const Steer& steer, Screen screen);
  void send(const std::string& bytes, const std::string& what);
  void settleOrFail(const char* where);
  Screen classifyNow();
  void expect(const Steer& steer, const std::string& before);
  void endOfRun(const std::string& cause);
  void endLongLivedPhase();
  void finishLastProgram();
  void checkSanitizerLogs();
  void checkCoverage() const;
  void report(bool passed) const;
  [[noreturn]] void fail(const std::string& what) const;

  Options options_;
  Random random_;
  KeyMaker maker_;
  Tally tally_;
  LongLived longLived_;
  fs::path logDirectory_;
  // An empty session_ is the signal to start a program. startProgram fills session_ first and
  // watch_ once the title is up; endOfRun empties both.
  std::unique_ptr<e2e::PtySession> session_;
  std::unique_ptr<ProcessWatch> watch_;
  LineMemory memory_;
  // The end that the last steering keys aimed at. endOfRun uses it to name an end for which it has
  // neither a cause nor an error message.
  EndIntent intent_ = EndIntent::None;
  SteadyClock::time_point started_;
  // Rest is judged from this moment on, which may lie in the future when the program could still
  // be holding back an unfinished key sequence.
  SteadyClock::time_point quietFrom_;
  std::deque<std::string> history_;
  long nextProgressAt_ = 10000;
  bool timedOut_ = false;
};

Soak::Soak(const Options& options)
    : options_(options), random_(options.seed), started_(SteadyClock::now()) {
  // mkdtemp replaces the X characters in place, so it needs a writable string. A directory of its
  // own means that a file found there comes from this soak's programs.
  std::string pattern = (fs::temp_directory_path() / "quorvandelite-soak-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  logDirectory_ = pattern;
}

Soak::~Soak() {
  // A directory that still holds sanitizer reports is kept so they can be read. The error_code
  // forms keep the destructor from throwing, and is_empty gives false on an error.
  std::error_code ignored;
  if (fs::is_empty(logDirectory_, ignored)) fs::remove(logDirectory_, ignored);
}

double Soak::elapsedSeconds() const {
  return std::chrono::duration<double>(SteadyClock::now() - started_).count();
}

[[noreturn]] void Soak::fail(const std::string& what) const { throw Failure(what); }

void Soak::startProgram() {
  e2e::SessionOptions options;
  options.launcher = options_.launcher;
  options.executable = options_.program;
  // A sanitizer report goes to a file of its own, which every end checks.
  std::string asan =
      "ASAN_OPTIONS=log_path=" + (logDirectory_ / "asan").string() + ":detect_leaks=1:exitcode=86";
  // Freed memory waits in AddressSanitizer's quarantine, which reads as
  // growth; the process whose size is watched runs without one (the others
  // keep it, for use after free).
  const bool longLived = !longLived_.done && longLived_.pid < 0;
  if (longLived) asan += ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  options.environment.push_back(asan);
  options.environment.push_back("UBSAN_OPTIONS=log_path=" + (logDirectory_ / "ubsan").string() +
                                ":print_stacktrace=1:halt_on_error=1");
  session_ = std::make_unique<e2e::PtySession>(options);
  memory_ = {};
  intent_ = EndIntent::None;
  ++tally_.runs;
  // An exit also ends the wait, so a program that dies at once does not use up the whole deadline.
  if (!session_->waitUntil([&] { return showsTitle(*session_) || session_->exited(); },
                           options_.deadline))
    fail("no title screen after the start");
  // Only now is the program's standard input its terminal for sure.
  watch_ = std::make_unique<ProcessWatch>(session_->pid());
  if (watch_->unreadInput() < 0) fail("cannot read the input queue of the program's terminal");
  quietFrom_ = SteadyClock::now();
  if (longLived) {
    // The first size is read only at rest, since it is the base from which the growth limit in run
    // is measured. Storing the pid also makes later starts ordinary ones.
    settleOrFail("the first screen");
    longLived_.pid = session_->pid();
    longLived_.rssFirstScreenKiB = watch_->statusKiB("VmRSS");
  }
}

void Soak::send(const std::string& bytes, const std::string& what) {
  session_->send(bytes);
  tally_.bytes += static_cast<long>(bytes.size());
  // A lone Esc or a cut sequence at the end is held by the decoder until its
  // time-out: the program looks idle before it has had the key.
  quietFrom_ = SteadyClock::now();
  // After a lone Esc, for example, quiet counts only once EscapeWait and 20 ms more have passed;
  // otherwise the next keys could be joined to it as one sequence.
  if (maker_.tailMayWait(bytes)) quietFrom_ += EscapeWait + milliseconds{20};
  history_.push_back(what + " \"" + escaped(bytes) + "\"");
  if (history_.size() > 24) history_.pop_front();
}

void Soak::sendKeys(const std::vector<Keystroke>& keys) {
  std::string bytes;
  for (const Keystroke& key : keys) {
    bytes += key.bytes;
    ++tally_.kinds[static_cast<std::size_t>(key.kind)];
    if (key.kind == KeyKind::KnownSequence) tally_.knownSequencesSent.insert(key.bytes);
  }
  tally_.keys += static_cast<long>(keys.size());
  // Random and steering keys both count towards the long-lived share, so the phase ends by the
  // number of keystrokes and not of steps.
  if (!longLived_.done) longLived_.keys += static_cast<long>(keys.size());
  send(bytes, "random keys (" + std::to_string(keys.size()) + ")");
  // Under free rules the keys may have ended the line.
  if (rules() == KeyRules::Free && bytes.find_first_of("\r") != std::string::npos) memory_ = {};
  // The keypad's Enter in application mode sends these three bytes, so it can end a line just as a
  // carriage return does. What was remembered of the old line would mislead the next
  // classification.
  if (rules() == KeyRules::Free && bytes.find("\x1bOM") != std::string::npos) memory_ = {};
}

void Soak::sendSteer(const Steer& steer, Screen screen) {
  std::string bytes;
  for (const std::string& key : steer.keys) bytes += key;
  tally_.keys += static_cast<long>(steer.keys.size());
  if (!longLived_.done) longLived_.keys += static_cast<long>(steer.keys.size());
  // Set before the keys go out, so that an exit they cause is already counted under the right
  // intent.
  intent_ = steer.intent;
  send(bytes, "steer at the " + std::string(screenName(screen)));
  if (steer.endsLine) memory_ = {};
}

void Soak::settleOrFail(const char* where) {
  if (!settle(*session_, *watch_, options_.deadline, quietFrom_))
    fail(std::string("the program did not come to rest (") + where + ") within " +
         std::to_string(options_.deadline.count()) + " ms");
}

Screen Soak::classifyNow() { return classify(*session_, memory_); }

void Soak::expect(const Steer& steer, const std::string& before) {
  // An exit answers every expectation, which leaves the caller to deal with the end. For
  // Expect::End it is the only answer, so the switch itself gives false there.
  auto answered = [&] {
    if (session_->exited()) return true;
    switch (steer.expect) {
      case Expect::Change: return snapshot(*session_) != before;
      case Expect::Leave: return !showsTitle(*session_);
      case Expect::Title: return showsTitle(*session_);
      case Expect::End: return false;
    }
    return false;
  };
  if (steer.expect == Expect::Change) {
    // A screen can come out the same: the menu printed again over a screen
    // full of menus scrolls into the very same cells. Then the answer is
    // that the program took the keys and waits again.
    settleOrFail("after a steering key");
    // An unchanged screen is only counted, since the program has already been seen to come to rest
    // after the keys.
    if (!answered()) ++tally_.unchangedAnswers;
    return;
  }
  if (!session_->waitUntil(answered, options_.deadline))
    fail(steer.expect == Expect::End ? "the program did not end" : "no answer to the keys");
}

void Soak::checkSanitizerLogs() {
  // The sanitizer runtimes add the process id to log_path, so the directory is listed instead of
  // opening fixed names. The first file found fails the run; an empty directory passes.
  for (const fs::directory_entry& entry : fs::directory_iterator(logDirectory_)) {
    std::ifstream log(entry.path());
    std::stringstream text;
    text << log.rdbuf();
    fail("sanitizer report " + entry.path().string() + ":\n" + text.str());
  }
}

void Soak::endOfRun(const std::string& cause) {
  const std::optional<int> status = session_->waitForExit(options_.deadline);
  // An empty status means no exit within the deadline. WEXITSTATUS has a meaning only after
  // WIFEXITED, so the order matters. A sanitizer's exit code 86 already fails here, and its log
  // stays on disk.
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    fail("the program ended with " + e2e::describeWaitStatus(status));
  checkSanitizerLogs();
  const std::optional<termios> modes = session_->currentModes();
  // A program that leaves the cursor hidden or the terminal modes changed would spoil the user's
  // shell, so a clean exit status alone is not enough.
  if (!session_->cursorVisible() || !modes || !e2e::sameModes(*modes, session_->modesAtStart()))
    fail("the terminal was not put back at the end");
  std::string how = cause;
  // The caller's cause comes first, then an error message found on the screen, then the intent of
  // the last steering keys. The screen has to be read before the session is dropped below.
  if (how.empty()) {
    if (const std::optional<std::string> message = errorStopMessage(*session_)) {
      how = "error stop \"" + *message + "\"";
    } else {
      how = std::string(endName(intent_));
    }
  }
  ++tally_.ends[how];
  // During the long-lived phase even an orderly end is a failure, because the size measurements
  // need one process throughout. Other processes, and this one after the phase, may end.
  if (!longLived_.done && session_->pid() == longLived_.pid)
    fail("the long-lived process ended (" + how + ")");
  watch_.reset();
  session_.reset();
}

void Soak::endLongLivedPhase() {
  // The sizes are read at rest and before done is set. VmHWM is the kernel's peak of the resident
  // size over the whole life of the process, so it also covers moments between the readings.
  settleOrFail("the end of the long-lived phase");
  longLived_.rssEndKiB = watch_->statusKiB("VmRSS");
  longLived_.rssPeakKiB = watch_->statusKiB("VmHWM");
  longLived_.done = true;
}

void Soak::resizeEpisode() {
  // The bounds are indexes into SmallSizes, which has six entries, just as 0 to 4 below covers the
  // five of LargeSizes. They must change along with the tables.
  const Size small = SmallSizes[std::uniform_int_distribution<int>(0, 5)(random_)];
  // Counted here because step treats a small terminal as a failure and so never steers from one.
  ++tally_.visits[static_cast<std::size_t>(Screen::SmallTerminal)];
  history_.push_back("resize to " + std::to_string(small.columns) + "x" +
                     std::to_string(small.rows));
  session_->resize(small.rows, small.columns);
  if (!session_->waitUntil(
          [&] { return session_->exited() || showsSmallTerminalNotice(*session_); },
          options_.deadline))
    fail("no notice on a terminal of " + std::to_string(small.columns) + "x" +
         std::to_string(small.rows));
  // Keys typed blind, while the notice stands.
  const int count = std::uniform_int_distribution<int>(0, 8)(random_);
  if (count > 0) sendKeys(maker_.burst(random_, count, rules()));
  settleOrFail("keys on a small terminal");
  if (session_->exited()) return endOfRun("random keys on a small terminal");
  const bool normal = std::bernoulli_distribution(0.7)(random_);
  const Size large =
      normal ? NormalSize : LargeSizes[std::uniform_int_distribution<int>(0, 4)(random_)];
  history_.push_back("resize to " + std::to_string(large.columns) + "x" +
                     std::to_string(large.rows));
  session_->resize(large.rows, large.columns);
  // A resize sends no bytes, so the moment from which quiet counts has to be moved by hand; the
  // redraw that follows must not be taken for earlier rest.
  quietFrom_ = SteadyClock::now();
  if (!session_->waitUntil(
          [&] { return session_->exited() || !showsSmallTerminalNotice(*session_); },
          options_.deadline))
    fail("the screen did not come back on a terminal of " + std::to_string(large.columns) + "x" +
         std::to_string(large.rows));
}

// One visit: random keys for the screen in view, then a steering key whose
// answer must come within the deadline.
void Soak::step() {
  settleOrFail("before a visit");
  if (session_->exited()) return endOfRun("");
  Screen screen = classifyNow();
  // resizeEpisode goes back to at least 80 by 25 before it returns, so outside it this screen
  // cannot be right.
  if (screen == Screen::SmallTerminal) fail("the terminal is small with no resize pending");
  // About one step in fifty becomes a resize instead of a visit.
  if (std::bernoulli_distribution(0.02)(random_)) return resizeEpisode();

  if (const int count = burstLength(screen, random_); count > 0) {
    sendKeys(maker_.burst(random_, count, rules()));
    settleOrFail("after random keys");
    if (session_->exited()) return endOfRun("");
    // The random keys may have led to another screen, and the steering keys must suit the one now
    // in view.
    screen = classifyNow();
  }
  const Steer steer = steerFor(screen, random_, rules());
  ++tally_.visits[static_cast<std::size_t>(screen)];
  // Taken before the keys are sent; a quick answer would otherwise be part of the picture it is
  // compared with.
  const std::string before = snapshot(*session_);
  sendSteer(steer, screen);
  expect(steer, before);
  if (session_->exited()) return endOfRun("");
  // Runs until the size has been read once, in the step that completes the first round of required
  // screens. It separates the growth from first use of each screen from growth that goes on
  // afterwards.
  if (!longLived_.done && longLived_.rssAllScreensKiB < 0) {
    bool all = true;
    for (Screen required : RequiredScreens)
      all = all && tally_.visits[static_cast<std::size_t>(required)] > 0;
    if (all) {
      settleOrFail("the first round of every screen");
      longLived_.rssAllScreensKiB = watch_->statusKiB("VmRSS");
    }
  }
}

// Ctrl+C and a key: whatever the screen, the break ends the program at the
// key at the latest.
void Soak::finishLastProgram() {
  // The last step may have ended the program already, and endOfRun has then dealt with it.
  if (!session_) return;
  settleOrFail("the last screen");
  if (!session_->exited()) {
    intent_ = EndIntent::Break;
    send("\x03", "break at the end of the soak");
    settleOrFail("the break at the end");
    send(" ", "a key after the break");
    if (!session_->waitUntil([&] { return session_->exited(); }, options_.deadline))
      fail("the break did not end the program");
  }
  // An empty cause leaves it to endOfRun to name the end, for a program that had exited before the
  // break was sent.
  endOfRun(session_->exited() && intent_ == EndIntent::Break ? "break at the end of the soak" : "");
}

void Soak::checkCoverage() const {
  std::string missing;
  for (Screen screen : RequiredScreens)
    if (tally_.visits[static_cast<std::size_t>(screen)] == 0)
      missing += " " + std::string(screenName(screen)) + ";";
  if (!missing.empty()) fail("screens never visited:" + missing);
}

bool Soak::run() {
  std::printf("soak: %s, seed %llu, %ld keys, at most %.0f s\n", options_.program.c_str(),
              static_cast<unsigned long long>(options_.seed), options_.keys, options_.seconds);
  std::printf("soak: %zu key sequences known to the decoder\n", maker_.knownSequenceCount());
  std::fflush(stdout);
  // With the defaults this is 0.4 * 20000 = 8000 keys; the cast drops any fraction.
  const long longLivedKeys = static_cast<long>(options_.longLivedShare * options_.keys);
  bool passed = true;
  try {
    while (tally_.keys < options_.keys) {
      // The time is looked at only between steps, so a step under way can run past the limit.
      // Reaching it is no failure in itself, but the checks after the loop still apply.
      if (elapsedSeconds() > options_.seconds) {
        timedOut_ = true;
        break;
      }
      if (!session_) startProgram();
      // This has to follow startProgram, since the phase's end reads the sizes through watch_.
      if (!longLived_.done && longLived_.keys >= longLivedKeys) endLongLivedPhase();
      step();
      // A step adds a varying number of keys, so progress is compared with a moving mark; a test
      // for exact multiples of 10000 would mostly be missed.
      if (tally_.keys >= nextProgressAt_) {
        std::printf("soak: %ld keys, %.1f s, %ld runs", tally_.keys, elapsedSeconds(), tally_.runs);
        if (!longLived_.done && watch_)
          std::printf(", long-lived VmRSS %ld KiB", watch_->statusKiB("VmRSS"));
        std::printf("\n");
        std::fflush(stdout);
        nextProgressAt_ += 10000;
      }
    }
    // When the keys or the time ran out before the share was reached, the phase is closed here,
    // before the break, so that the final size is still measured and the break may end the
    // process.
    if (!longLived_.done && session_) endLongLivedPhase();
    finishLastProgram();
    checkCoverage();
    // With a limit of 512, growth from 20000 to 20600 KiB is 600 and fails. A limit of 0 skips the
    // check.
    if (options_.rssLimitKiB > 0 &&
        longLived_.rssEndKiB - longLived_.rssFirstScreenKiB > options_.rssLimitKiB)
      fail("the long-lived process grew from " + std::to_string(longLived_.rssFirstScreenKiB) +
           " KiB to " + std::to_string(longLived_.rssEndKiB) + " KiB");
  } catch (const Failure& failure) {
    // Only Failure is caught: it marks a finding about the program, while other exceptions leave
    // run without a report.
    passed = false;
    std::printf("\nFAIL: %s\n", failure.what());
    std::printf("after %ld keys, %.1f s, in run %ld; rerun with --seed %llu --keys %ld\n",
                tally_.keys, elapsedSeconds(), tally_.runs,
                static_cast<unsigned long long>(options_.seed), options_.keys);
    std::printf("last steps, oldest first:\n");
    for (const std::string& line : history_) std::printf("  %s\n", line.c_str());
    if (session_) std::printf("the terminal:\n%s", screenDump(*session_).c_str());
  }
  report(passed);
  return passed;
}

void Soak::report(bool passed) const {
  std::printf("\nkeys: %ld (%ld bytes) in %.1f s%s, %ld program runs\n", tally_.keys, tally_.bytes,
              elapsedSeconds(), timedOut_ ? " (time limit reached)" : "", tally_.runs);
  std::printf("steering keys answered with an unchanged screen: %ld\n", tally_.unchangedAnswers);
  std::printf("random keys by kind:");
  for (int kind = 0; kind < KeyKindCount; ++kind)
    std::printf(" %s %ld;", std::string(kindName(static_cast<KeyKind>(kind))).c_str(),
                tally_.kinds[static_cast<std::size_t>(kind)]);
  std::printf("\nkey sequences of the decoder sent: %zu of %zu\n", tally_.knownSequencesSent.size(),
              maker_.knownSequenceCount());
  std::printf("visits (screens steered from):\n");
  for (int screen = 0; screen < ScreenCount; ++screen) {
    if (static_cast<Screen>(screen) == Screen::Ended) continue;
    std::printf("  %-28s %ld\n", std::string(screenName(static_cast<Screen>(screen))).c_str(),
                tally_.visits[static_cast<std::size_t>(screen)]);
  }
  std::printf("ends:\n");
  for (const auto& [how, count] : tally_.ends) std::printf("  %-44s %ld\n", how.c_str(), count);
  // Sizes never measured are still -1 and print as a dash, for instance after a failure early in
  // the run.
  auto kib = [](long value) { return value < 0 ? std::string("-") : std::to_string(value); };
  std::printf(
      "long-lived process %d: %ld keys; VmRSS after the first screen %s KiB, after every "
      "screen once %s KiB, at the end %s KiB",
      static_cast<int>(longLived_.pid), longLived_.keys, kib(longLived_.rssFirstScreenKiB).c_str(),
      kib(longLived_.rssAllScreensKiB).c_str(), kib(longLived_.rssEndKiB).c_str());
  if (longLived_.rssEndKiB >= 0 && longLived_.rssFirstScreenKiB >= 0)
    std::printf(" (%+ld KiB), peak %ld KiB", longLived_.rssEndKiB - longLived_.rssFirstScreenKiB,
                longLived_.rssPeakKiB);
  std::printf("\n");
  std::printf("result: %s\n", passed ? "PASS" : "FAIL");
  std::fflush(stdout);
}

}  // namespace

bool runSoak(const Options& options) {
  Soak soak(options);
  return soak.run();
}

}  // namespace qv::soak
