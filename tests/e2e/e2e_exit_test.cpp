// Every way the real program ends: the cursor shown again, no alternate
// screen, the terminal's modes as they were before it started, and status 0
// for every end the program makes, the end signal for one from outside.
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

// The leaving clear hands the terminal back cleared in its own colours, not
// in the program's black, so a light terminal is light again.
TEST(ProgramEndTest, XOrLowerCaseXClearsTheTerminalInItsOwnColoursAndEnds) {
  for (const char* key : {"X", "x"}) {
    SCOPED_TRACE(std::string("key ") + key);
    PtySession session(programOptions());
    waitForTitle(session);
    session.send(key);
    expectCleanEnd(session);
    expectClearedInOwnColors(session);
  }
}

// The title stays, and the end is by the signal (status 128 + its number
// to a shell).
TEST(ProgramEndTest, TerminateAndHangUpSignalsEndItByTheSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(std::string("signal ") + ::strsignal(signal));
    PtySession session(programOptions());
    waitForTitle(session);
    session.sendSignal(signal);
    expectCleanEnd(session, killedBy(signal));
    EXPECT_TRUE(showsTitle(session));
  }
}

TEST(ProgramEndTest, TerminalGoingAwayEndsItAsAHangUp) {
  PtySession session(programOptions());
  waitForTitle(session);
  session.hangUp();
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), killedBy(SIGHUP));
}

// Ctrl+C is the break key: the title screen acts on it at its next clock-line
// print, and nothing is cleared. The prompt goes below the title's last line
// of text, not over its clock.
TEST(ProgramEndTest, BreakKeyEndsWithTheTitleStillShownAndThePromptBelowIt) {
  PtySession session(programOptions());
  waitForTitle(session);
  session.send("\x03");
  expectCleanEnd(session);
  EXPECT_TRUE(showsTitle(session));
  EXPECT_EQ(session.text(15, 27, 24), ProgramTitle);
  EXPECT_EQ(session.cursorRow(), 22);
  EXPECT_EQ(session.cursorColumn(), 1);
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
      runWithoutTerminal(programCommand(), programOptions().environment, DefaultTimeout);
  ASSERT_TRUE(run.waitStatus.has_value()) << "did not end";
  ASSERT_TRUE(WIFEXITED(*run.waitStatus)) << describeWaitStatus(run.waitStatus);
  EXPECT_NE(WEXITSTATUS(*run.waitStatus), 0);
  EXPECT_EQ(run.standardOutput, "");
  ASSERT_FALSE(run.standardError.empty());
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

// A terminal type that terminfo does not know is named in the message with
// its control bytes shown, not sent: a TERM holding an escape sequence must
// not retitle the window or clear the screen.
TEST(ProgramEndTest, AnUnknownTerminalTypeIsNamedEscaped) {
  SessionOptions options = programOptions();
  options.initialScreen = "left by the shell";
  for (std::string& variable : options.environment)
    if (variable.starts_with("TERM=")) variable = "TERM=\x1B[2J\x1B]0;owned\x07";
  PtySession session(options);
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 1");
  // The screen is not cleared: the message follows what the shell left.
  const std::string shown = session.rowText(1) + session.rowText(2);
  EXPECT_EQ(shown.find("left by the shell"), 0u) << shown;
  EXPECT_NE(shown.find("quorvandelite: the terminal type \"\\x1B[2J\\x1B]0;owned\\x07\" is "
                       "unknown to terminfo"),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace qv::e2e
