// A terminal that stops reading (a stalled ssh session, a frozen window):
// the program's output backs up, yet an end signal still ends it at once,
// the terminal's modes are put back, and the file status flags of the
// terminal it was given are never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

// A hang check, not a measure: the end comes in well under 100 ms (see the
// benchmark), and a program blocked in a write never ends.
constexpr milliseconds EndDeadline{2000};

// Resizes the window again and again without reading: each resize makes a
// whole new frame, until the terminal's buffers are full. On a loaded
// machine the program may paint fewer frames than it is sent resizes, so the
// rounds go on (a few at most) until the output has backed up.
void stallWithResizes(PtySession& session) {
  for (int round = 0; round < 5 && session.unreadBytes() < 2048; ++round) {
    for (int i = 0; i < 400; ++i) {
      if (i % 2 == 0)
        session.resize(26, 81);
      else
        session.resize(25, 80);
      // Time for the program to paint each size, so that the resizes do not
      // merge into one.
      session.waitForExitUnread(milliseconds{1});
    }
  }
}

TEST(StalledReaderTest, EndSignalsEndTheProgramWhileItsOutputIsStuck) {
  struct Case {
    int signal;
    std::string status;
  };
  for (const Case& c : {Case{SIGTERM, killedBy(SIGTERM)}, Case{SIGHUP, killedBy(SIGHUP)},
                        Case{SIGQUIT, ""}, Case{SIGINT, "exit status 0"}}) {
    // Under an emulator the end by SIGQUIT does wait for the terminal: qemu
    // reports the signal on the program's standard error, the stuck terminal.
    if (c.signal == SIGQUIT && !testing::programLauncher().empty()) continue;
    SCOPED_TRACE(::strsignal(c.signal));
    PtySession session(programOptions());
    ASSERT_TRUE(waitForTitleScreen(session));
    const int flagsBefore = session.statusFlags();
    stallWithResizes(session);
    // The scenario is real only if the output did back up.
    ASSERT_GE(session.unreadBytes(), 2048) << "the output never backed up";
    EXPECT_EQ(session.statusFlags(), flagsBefore) << "the shared description's flags changed";

    session.sendSignal(c.signal);
    const std::optional<int> status = session.waitForExitUnread(EndDeadline);
    ASSERT_TRUE(status.has_value()) << "still running with its output stuck";
    if (c.signal == SIGQUIT)
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGQUIT)
          << describeWaitStatus(status);
    else
      EXPECT_EQ(describeWaitStatus(status), c.status);
    EXPECT_EQ(session.statusFlags(), flagsBefore);
    EXPECT_EQ(session.statusFlags() & O_NONBLOCK, 0);
    const std::optional<termios> modes = session.currentModes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(sameModes(*modes, session.modesAtStart())) << "terminal modes not put back";
  }
}

// Once the terminal reads again, the program paints its newest screen and
// goes on.
TEST(StalledReaderTest, ReadingAgainShowsTheScreenAsItNowStands) {
  PtySession session(programOptions());
  ASSERT_TRUE(goTo(session, AmountTyping));
  stallWithResizes(session);
  ASSERT_GE(session.unreadBytes(), 2048) << "the output never backed up";
  session.send("34");
  ASSERT_TRUE(typeAndSee(session, "", 9, "AMOUNT OF THE LOAN   $ ? 1234"));
  ASSERT_TRUE(typeAndSee(session, "\r", 10, "INTEREST RATE %  ? "));
  terminate(session);
}

}  // namespace
}  // namespace qv::e2e
