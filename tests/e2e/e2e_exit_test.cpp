// Every way the real program ends: status 0, the cursor shown again, no
// alternate screen, and the terminal's modes as they were before it started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/e2e/PlainProcess.h"
#include "tests/e2e/ProgramSession.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

void waitForTitle(PtySession& session) {
  ASSERT_TRUE(session.waitUntil([&] { return showsTitle(session); }))
      << "no title screen; row 21 shows |" << session.rowText(21) << "|";
}

TEST(ProgramEndTest, XOrLowerCaseXClearsTheScreenAndEnds) {
  for (const char* key : {"X", "x"}) {
    SCOPED_TRACE(std::string("key ") + key);
    PtySession session(programOptions());
    waitForTitle(session);
    session.send(key);
    EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
    EXPECT_EQ(screenDifference(session, ExpectedScreen{}), "");
    EXPECT_EQ(session.cursorRow(), 1);
    EXPECT_EQ(session.cursorColumn(), 1);
    expectTerminalPutBack(session);
  }
}

TEST(ProgramEndTest, TerminateAndHangUpSignalsEndItTheSameWay) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(std::string("signal ") + ::strsignal(signal));
    PtySession session(programOptions());
    waitForTitle(session);
    session.sendSignal(signal);
    EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
    expectTerminalPutBack(session);
  }
}

TEST(ProgramEndTest, TerminalGoingAwayEndsIt) {
  PtySession session(programOptions());
  waitForTitle(session);
  session.hangUp();
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
}

// Ctrl+C is the break key: the title screen acts on it at its next clock-line
// print, and nothing is cleared.
TEST(ProgramEndTest, BreakKeyEndsWithTheTitleStillShown) {
  PtySession session(programOptions());
  waitForTitle(session);
  session.send("\x03");
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
  EXPECT_TRUE(showsTitle(session));
  EXPECT_EQ(session.text(15, 27, 24), ProgramTitle);
  expectTerminalPutBack(session);
}

// A key typed before the program has set its terminal up is kept for it.
TEST(ProgramEndTest, KeyTypedRightAtTheStartIsNotLost) {
  PtySession session(programOptions());
  session.send("x");
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
  expectTerminalPutBack(session);
}

TEST(ProgramEndTest, WithoutATerminalItSaysSoOnOneLineAndFails) {
  const PlainRun run =
      runWithoutTerminal(programUnderTest(), programOptions().environment, DefaultTimeout);
  ASSERT_TRUE(run.waitStatus.has_value()) << "did not end";
  ASSERT_TRUE(WIFEXITED(*run.waitStatus)) << describeWaitStatus(run.waitStatus);
  EXPECT_NE(WEXITSTATUS(*run.waitStatus), 0);
  EXPECT_EQ(run.standardOutput, "");
  ASSERT_FALSE(run.standardError.empty());
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

}  // namespace
}  // namespace qv::e2e
