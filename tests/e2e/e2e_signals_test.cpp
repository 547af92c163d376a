// The break key, the end signals and the suspend key at every kind of wait:
// when each is acted on, and that every end leaves the last screen with the
// cursor below it, the user's terminal modes, and status 0 for the break or
// the end signal for an end from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

// Long enough to see that nothing happens, short enough for the suite.
constexpr milliseconds QuietSpell{300};

std::string nameOf(int signal) { return ::strsignal(signal); }

// While a number is typed, the break ends the program at once: no key has
// to follow, and what was typed stays on the screen.
TEST(BreakKeyTest, WhileANumberIsTypedItEndsAtOnce) {
  for (const Place* place : {&AmountTyping, &MenuPlace}) {
    SCOPED_TRACE(place->name);
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, *place));
    const ScreenState before = screenState(session);
    session.send(BreakKey);
    expectCleanEnd(session);
    EXPECT_EQ(stateDifference(screenState(session), leftForTheShell(before)), "");
  }
}

// At the waits for a single key the break waits for that key, which is then
// not acted on: the page is not turned, the report does not go on to the
// menu, "R" does not start over.
TEST(BreakKeyTest, AtAKeyWaitItEndsWhenTheNextKeyComesWhichIsDropped) {
  for (const Place* place : {&PageBreak, &TotalsWait, &RestartPrompt}) {
    SCOPED_TRACE(place->name);
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, *place));
    const ScreenState before = screenState(session);
    session.send(BreakKey);
    EXPECT_FALSE(session.waitForExit(QuietSpell).has_value()) << "ended before a key came";
    EXPECT_EQ(stateDifference(screenState(session), before), "");
    session.send(place == &RestartPrompt ? "R" : " ");
    expectCleanEnd(session);
    EXPECT_EQ(stateDifference(screenState(session), leftForTheShell(before)), "");
  }
}

// SIGTERM and SIGHUP end the program at the next wait of any kind, also
// where no key will come: the screen stays as it was, the terminal is put
// back, and then the program ends by the signal, so that whoever started it
// can tell a kill from an end of its own.
TEST(EndSignalTest, EndsAtEveryWaitWithTheLastScreenKeptAndByTheSignal) {
  for (const Place* place : {&AmountTyping, &PageBreak, &TotalsWait, &RestartPrompt}) {
    for (int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(place->name) + ", " + nameOf(signal));
      PtySession session(programOptions());
      ASSERT_TRUE(goTo(session, *place));
      const ScreenState wanted = leftForTheShell(screenState(session));
      session.sendSignal(signal);
      expectCleanEnd(session, killedBy(signal));
      EXPECT_EQ(stateDifference(screenState(session), wanted), "");
    }
  }
}

// A hang-up of the terminal is the end SIGHUP makes.
TEST(EndSignalTest, TerminalGoingAwayAtAPageBreakEndsItAsAHangUp) {
  PtySession session(programOptions());
  ASSERT_TRUE(goTo(session, PageBreak));
  session.hangUp();
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), killedBy(SIGHUP));
}

// The processor time the program used so far, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stol(field);
    if (index == 15) system = std::stol(field);
  }
  return user + system;
}

// How often the process has been woken so far: the context switches that
// the kernel counts for it, voluntary and not.
long wakeUps(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:"))
      total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

// Waiting for a key must not spin, and must not even poll: over a spell of
// idling the program sleeps, woken by nothing, and uses next to no processor.
// A wait that polled would wake a hundred times a second or more.
TEST(IdleWaitTest, KeyWaitsSleepUntilAKeyComes) {
  for (const Place* place : {&AmountTyping, &PageBreak, &TotalsWait, &RestartPrompt}) {
    SCOPED_TRACE(place->name);
    PtySession session(programOptions());
    ASSERT_TRUE(goTo(session, *place));
    // Let the screen's last frame go out first.
    EXPECT_FALSE(session.waitForExit(milliseconds{100}).has_value());
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const long ticksBefore = cpuTicks(session.pid());
    const long wakeUpsBefore = wakeUps(session.pid());
    EXPECT_FALSE(session.waitForExit(milliseconds{1000}).has_value());
    const long used = cpuTicks(session.pid()) - ticksBefore;
    // A spinning wait would use all of it; allow a tenth.
    EXPECT_LE(used * 1000 / ticksPerSecond, 100) << used << " ticks in 1 s";
    EXPECT_LE(wakeUps(session.pid()) - wakeUpsBefore, 2) << "woken while nothing happened";
    terminate(session);
  }
}

// The title wakes for its clock, about once a second, and for nothing else.
TEST(IdleWaitTest, TheTitleWakesOnlyForItsClock) {
  PtySession session(programOptions());
  ASSERT_TRUE(waitForTitleScreen(session));
  const long before = wakeUps(session.pid());
  EXPECT_FALSE(session.waitForExit(milliseconds{3000}).has_value());
  EXPECT_LE(wakeUps(session.pid()) - before, 10) << "woken more often than the clock asks";
  EXPECT_TRUE(showsTitle(session));
  terminate(session);
}

// Writes to the program's terminal as the shell would while the program is
// stopped: it clears the screen and leaves its own lines.
void scribbleAsTheShell(PtySession& session) {
  const std::string path = "/proc/" + std::to_string(session.pid()) + "/fd/1";
  const int terminal = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0) << path;
  const std::string shell = "\x1b[0m\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped    quorvandelite\r\n$ ";
  EXPECT_EQ(::write(terminal, shell.data(), shell.size()), static_cast<ssize_t>(shell.size()));
  ::close(terminal);
  ASSERT_TRUE(session.waitForText(2, 1, "[1]+  Stopped"));
}

// Ctrl+Z hands the terminal back in the user's modes and stops the process;
// when it is continued it takes the terminal again and repaints all of it.
TEST(SuspendTest, StopsWithTheUsersModesAndRepaintsEverythingWhenContinued) {
  struct Case {
    const Place* place;
    Waypoint next;  // shows that the program goes on afterwards
  };
  for (const Case& test : {Case{&AmountTyping, {"3\r", 10, "INTEREST RATE %  ? "}},
                           Case{&PageBreak, {" ", 22, " 36 "}}}) {
    SCOPED_TRACE(test.place->name);
    SessionOptions options = programOptions();
    options.asShellJob = true;
    PtySession session(options);
    ASSERT_TRUE(goTo(session, *test.place));
    const ScreenState before = screenState(session);

    session.send(SuspendKey);
    ASSERT_TRUE(waitQuietly(session, [&] { return processState(session.pid()) == 'T'; }))
        << "not stopped; state " << processState(session.pid());
    // What it wrote before it stopped is all there by now.
    session.readAvailable();
    expectTerminalPutBack(session);
    scribbleAsTheShell(session);

    ::kill(session.pid(), SIGCONT);
    EXPECT_TRUE(session.waitUntil([&] { return sameScreen(screenState(session), before); }))
        << stateDifference(screenState(session), before);
    const std::optional<termios> modes = session.currentModes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_FALSE(sameModes(*modes, session.modesAtStart())) << "its own modes not set again";
    EXPECT_TRUE(typeAndSee(session, test.next.keys, test.next.row, test.next.expected));
    terminate(session);
  }
}

// A terminal that changed size while the program was stopped gets the whole
// screen at its new size, centred.
TEST(SuspendTest, ResizedWhileStoppedItPaintsAtTheNewSize) {
  SessionOptions options = programOptions();
  options.asShellJob = true;
  PtySession session(options);
  ASSERT_TRUE(goTo(session, TitlePlace));
  session.send(SuspendKey);
  ASSERT_TRUE(waitQuietly(session, [&] { return processState(session.pid()) == 'T'; }));
  session.readAvailable();
  expectTerminalPutBack(session);
  session.resize(30, 100);
  ::kill(session.pid(), SIGCONT);
  // The area of 80x25 starts at row 3, column 11.
  EXPECT_TRUE(session.waitUntil([&] { return session.text(23, 25, 47) == TitlePrompt; }))
      << "row 23 |" << session.rowText(23) << "|";
  EXPECT_EQ(session.codeAt(7, 28), 201);
  EXPECT_EQ(session.text(17, 37, 24), ProgramTitle);
  EXPECT_EQ(session.rowText(1), blankRow(100));
  session.send("x");
  expectCleanEnd(session);
}

// Under a shell the break and the end behave as without one.
TEST(SuspendTest, AsAShellJobTheBreakWhileTypingStillEndsAtOnce) {
  SessionOptions options = programOptions();
  options.asShellJob = true;
  PtySession session(options);
  ASSERT_TRUE(goTo(session, AmountTyping));
  session.send(BreakKey);
  expectCleanEnd(session);
}

}  // namespace
}  // namespace qv::e2e
