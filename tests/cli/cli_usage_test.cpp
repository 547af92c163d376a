// Help, version and usage errors of the real program, without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "tests/cli/ShellRun.h"

namespace qv::testing {
namespace {

// Checks the two kinds of help against each other in one direction: an option listed in a
// command's own help must also appear in the program's help, so adding one to the command alone
// fails here.
TEST(CommandLineUsage, HelpShowsEveryCommandWithItsOptionsAndExamples) {
  const ShellResult help = runShell("$QV --help");
  ASSERT_TRUE(help.exitedWith(0));
  EXPECT_EQ(help.error, "");
  for (const char* command : {"payment", "schedule", "batch"}) {
    // The blank after the name requires a command followed by something, so a bare mention at the
    // end of a line does not count as an example.
    EXPECT_NE(help.output.find("quorvandelite " + std::string(command) + " "), std::string::npos)
        << "no example of " << command;
    const ShellResult own = runShell("$QV " + std::string(command) + " --help");
    ASSERT_TRUE(own.exitedWith(0)) << command;
    EXPECT_NE(own.output.find("Usage: quorvandelite " + std::string(command)), std::string::npos);
    EXPECT_NE(own.output.find("Example"), std::string::npos) << command;
    // Every option of the command is in the program's help too.
    for (const std::string& option : optionsIn(own.output))
      EXPECT_NE(help.output.find(option), std::string::npos) << command << " " << option;
  }
  EXPECT_TRUE(runShell("$QV -h").exitedWith(0));
}

TEST(CommandLineUsage, VersionIsTheBuildsOwn) {
  const ShellResult version = runShell("$QV --version");
  ASSERT_TRUE(version.exitedWith(0));
  // The macro must be a string literal, since it is joined with its neighbours. Comparing the
  // whole output also rules out any further text.
  EXPECT_EQ(version.output, "quorvandelite " QUORVANDELITE_VERSION "\n");
}

// Each case needs exit status 2, an empty standard output and exactly two lines on standard error.
TEST(CommandLineUsage, UsageErrorsExitWithTwoAndAOneLineHint) {
  struct Case {
    const char* words;
    // Looked for as a part of the error text, so a case can name only the word that matters, as
    // "xml" does.
    const char* message;
    // The words before "--help" in the hint: the bare program name while no command was
    // recognised, otherwise the program and the command.
    const char* help;
  };
  const Case cases[] = {
      {"pay 1 2 3", "unknown command 'pay'", "quorvandelite"},
      {"--bogus", "--bogus", "quorvandelite"},
      {"payment 1000 5", "MONTHS is required", "quorvandelite payment"},
      {"payment 1000 5 12 4", "not expected: 4", "quorvandelite payment"},
      {"payment 1000 5 12x", "MONTHS is \"12x\": only blanks may follow the number, not \"x\"",
       "quorvandelite payment"},
      {"payment '' 5 12", "AMOUNT is empty", "quorvandelite payment"},
      {"schedule 1000 5 12 --payment abc", "--payment is \"abc\", which is not a number",
       "quorvandelite schedule"},
      {"schedule 1000 5 12 --format xml", "xml", "quorvandelite schedule"},
      {"batch --format csv --bogus", "--bogus", "quorvandelite batch"},
      {"batch --line-offset -3", "--line-offset", "quorvandelite batch"},
  };
  for (const Case& c : cases) {
    // The words go through the shell, which is why '' arrives as an empty argument and not as a
    // missing one.
    const ShellResult run = runShell(std::string("$QV ") + c.words);
    EXPECT_TRUE(run.exitedWith(2)) << c.words;
    EXPECT_EQ(run.output, "") << c.words;
    EXPECT_NE(run.error.find(std::string("quorvandelite: ")), std::string::npos) << c.words;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << c.words << ": " << run.error;
    // The leading line break makes the hint start its own line, after the message.
    EXPECT_NE(run.error.find("\nRun '" + std::string(c.help) + " --help' for more information.\n"),
              std::string::npos)
        << c.words << ": " << run.error;
    // The message and the hint: two lines.
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 2) << run.error;
  }
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// A negative number is a number, not an option, also as an option's value.
TEST(CommandLineUsage, NegativeNumbersAreNumbers) {
  // Months of -12 must reach the formula: with a monthly rate r of 5 / 1200, 1000 * r / (1 - (1 +
  // r)^12) gives -81.44.
  const ShellResult payment = runShell("$QV payment 1000 5 -12");
  EXPECT_TRUE(payment.exitedWith(0)) << payment.error;
  EXPECT_EQ(payment.output, "-81.44\n");
  // The payment starts only if the schedule exits with 0, so one status covers both runs. The
  // schedule of -1 months leaves just its header, and "--" ends the options before -.5E4.
  const ShellResult override =
      runShell("$QV schedule 1000 5 -1 --payment -100 --format csv && $QV payment -- -.5E4 5 12");
  EXPECT_TRUE(override.exitedWith(0)) << override.error;
  EXPECT_EQ(override.output, "month,balance,interest,interest_to_date\n428.04\n");
}

}  // namespace
}  // namespace qv::testing
