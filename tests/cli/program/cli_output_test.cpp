// The command line's output as a pipeline sees it: a closed pipe, a full
// disk, memory over a long input, a terminal that is never touched.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

TEST(CommandLineOutput, AWriteErrorIsReportedWithStatusOne) {
  for (const char* words :
       {"payment 10000 10 12", "schedule 100000 6 360 --format csv", "--help", "batch loans.csv"}) {
    const ShellResult run =
        runShell(std::string("$QV ") + words + " > /dev/full", {{"loans.csv", "10000,10,12\n"}});
    EXPECT_TRUE(run.exitedWith(1)) << words;
    EXPECT_EQ(run.error, "quorvandelite: cannot write the output: No space left on device\n")
        << words;
  }
}

// The input never ends, so only the closed pipe can end the program.
TEST(CommandLineOutput, AClosedPipeEndsTheProgramAtOnceAndQuietly) {
  for (const char* ignore : {"", "trap '' PIPE; "}) {
    const ShellResult run =
        runShell(std::string("yes 100000,6,360 | { ") + ignore +
                 "$QV batch --schedule 2> error.txt; echo $? > status.txt; } | head -n 3; "
                 "cat status.txt error.txt");
    ASSERT_TRUE(run.exitedWith(0)) << ignore << run.error;
    EXPECT_EQ(run.output,
              "line,month,balance,interest,interest_to_date,error\n"
              "1,1,99900.44,500.00,500.00,\n"
              "1,2,99800.38,499.50,999.50,\n"
              "141\n")  // 128 + SIGPIPE: ended by the signal, with nothing on standard error
        << ignore;
  }
}

TEST(CommandLineOutput, MemoryStaysFlatWhateverTheInputsSize) {
  if (QUORVANDELITE_SANITIZED)
    GTEST_SKIP() << "the sanitizers' own bookkeeping grows with every allocation ever freed";
  auto peak = [](int loans, const char* options) {
    const ShellResult run = runShell("yes 10000,10,12,900.5 | head -n " + std::to_string(loans) +
                                     " | $QV batch " + options + " > /dev/null");
    EXPECT_TRUE(run.exitedWith(0)) << run.error;
    return run.peakResidentKiB;
  };
  for (const char* options : {"", "--schedule", "--format jsonl --schedule"}) {
    const long small = peak(1000, options);
    const long large = peak(100000, options);
    EXPECT_LT(large - small, 2048) << options << ": " << small << " KiB, then " << large << " KiB";
  }
}

// A pseudo-terminal as standard output: the command writes its line and
// nothing else, no control sequence and no change to the terminal's modes.
TEST(CommandLineOutput, NeverTouchesATerminal) {
  const ShellResult run = runShell(
      "command -v script > /dev/null || { echo no script; exit 0; }; "
      "script -qec '$QV payment 10000 10 12' /dev/null");
  ASSERT_TRUE(run.exitedWith(0)) << run.error;
  if (run.output == "no script\n") GTEST_SKIP() << "util-linux's script is not installed";
  EXPECT_EQ(run.output, "879.16\r\n");
}

}  // namespace
}  // namespace qv::testing
