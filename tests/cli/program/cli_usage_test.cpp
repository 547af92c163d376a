// Help, version and usage errors of the real program, without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

// Runs the real program in a shell, as $QV with its arguments in the command text, and checks its
// exit status, standard output and standard error. Help and version must end with 0, and a usage
// error with 2, an empty standard output and a hint naming the help to read. Several tests loop
// over a table of command lines and name the failing one in the message. The tests share no state,
// each making its own runs, so they can run in any order or alone.
TEST(CommandLineUsage, HelpShowsEveryCommandWithItsOptionsAndExamples) {
  const ShellResult help = runShell("$QV --help");
  ASSERT_TRUE(help.exitedWith(0));
  EXPECT_EQ(help.error, "");
  for (const char* command : {"payment", "schedule", "batch"}) {
    // The space after the command's name matters: it is found only where something follows the
    // name, as in an example with its arguments.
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
  // The short form is held to its exit status alone; the text is checked through --help above.
  EXPECT_TRUE(runShell("$QV -h").exitedWith(0));
}

// The headings of the real help, in order: our words for its lists, at
// every level of indentation, and none of the parser's own.
TEST(CommandLineUsage, HelpHeadingsAreOurWords) {
  struct Case {
    const char* words;
    // Compared whole, so order and repeats count: a heading printed three times is listed three
    // times.
    std::vector<std::string> headings;
  };
  const std::vector<Case> cases = {
      {"--help",
       {"Options:", "Commands:", "Arguments:", "Arguments:", "Options:", "Arguments:", "Options:",
        "Examples:"}},
      {"payment --help", {"Arguments:", "Options:", "Examples:"}},
      {"schedule --help", {"Arguments:", "Options:", "Examples:"}},
      {"batch --help", {"Arguments:", "Options:", "Examples:"}},
  };
  // Spaces, one capital, small letters and a colon that ends the line. "Usage: quorvandelite
  // payment" is no heading here, because text follows its colon, and a heading of two words would
  // not be collected either.
  const std::regex heading(R"(^ *([A-Z][a-z]+:)$)");
  for (const Case& c : cases) {
    const ShellResult help = runShell("$QV " + std::string(c.words));
    ASSERT_TRUE(help.exitedWith(0)) << c.words;
    std::vector<std::string> headings;
    std::istringstream lines(help.output);
    std::smatch match;
    // The match refers to the text of the line, so the heading is copied out before the next
    // getline overwrites it. Group 1 leaves the indentation behind.
    for (std::string line; std::getline(lines, line);)
      if (std::regex_match(line, match, heading)) headings.push_back(match[1]);
    EXPECT_EQ(headings, c.headings) << c.words << "\n" << help.output;
  }
}

TEST(CommandLineUsage, VersionIsTheBuildsOwn) {
  const ShellResult version = runShell("$QV --version");
  ASSERT_TRUE(version.exitedWith(0));
  // The literals are joined at compile time, so the version macro has to be a string literal
  // itself.
  EXPECT_EQ(version.output, "quorvandelite " QUORVANDELITE_VERSION "\n");
}

TEST(CommandLineUsage, UsageErrorsExitWithTwoAndAOneLineHint) {
  struct Case {
    // Pasted unquoted into the command, so the shell splits it into arguments and '' arrives as an
    // empty one.
    const char* words;
    // Looked for anywhere in standard error. An entry that ends in a line break also holds that
    // nothing follows it on the line, such as a suggestion.
    const char* message;
    // The command the hint must name: the program alone when no command was recognized, otherwise
    // the program and its command.
    const char* help;
  };
  const Case cases[] = {
      {"pay 1 2 3", "unknown command \"pay\" (did you mean \"payment\"?)", "quorvandelite"},
      {"bogus", "unknown command \"bogus\" (the commands are payment, schedule and batch)",
       "quorvandelite"},
      {"--bogus", "unknown option \"--bogus\"", "quorvandelite"},
      {"--", "no command given", "quorvandelite"},
      {"payment 1000 5", "MONTHS is required (payment takes AMOUNT RATE MONTHS)",
       "quorvandelite payment"},
      {"payment 1000 5 12 4", "unexpected argument \"4\" (payment takes AMOUNT RATE MONTHS)",
       "quorvandelite payment"},
      {"payment 1000 5 12 -- 4", "unexpected argument \"4\"", "quorvandelite payment"},
      {"batch a b", "unexpected argument \"b\" (batch takes one FILE)", "quorvandelite batch"},
      // An unknown option is named first, and the option it may mean.
      {"payment 1 2 3 4 5 --pay", "unknown option \"--pay\"\n", "quorvandelite payment"},
      {"schedule 1 2 --pay 3", "unknown option \"--pay\" (did you mean \"--payment\"?)",
       "quorvandelite schedule"},
      {"batch --sched", "unknown option \"--sched\" (did you mean \"--schedule\"?)",
       "quorvandelite batch"},
      {"payment -.5 5 12", "a number such as -.5 must follow \"--\"", "quorvandelite payment"},
      {"schedule 1 2 3 --format", "option \"--format\" needs a value", "quorvandelite schedule"},
      {"schedule 1 2 3 --payment=", "option \"--payment\" needs a value", "quorvandelite schedule"},
      {"payment 1000 5 12x", "MONTHS is \"12x\": only blanks may follow the number, not \"x\"",
       "quorvandelite payment"},
      {"payment '' 5 12", "AMOUNT is empty", "quorvandelite payment"},
      {"schedule 1000 5 12 --payment abc", "--payment is \"abc\", which is not a number",
       "quorvandelite schedule"},
      {"schedule 1000 5 12 --format xml", "unknown format \"xml\" for --format (text, csv or json)",
       "quorvandelite schedule"},
      // The enumeration's numbers are not names.
      {"batch --format 1", "unknown format \"1\" for --format (csv or jsonl)",
       "quorvandelite batch"},
      {"batch --format csv --bogus", "unknown option \"--bogus\"", "quorvandelite batch"},
  };
  for (const Case& c : cases) {
    const ShellResult run = runShell(std::string("$QV ") + c.words);
    EXPECT_TRUE(run.exitedWith(2)) << c.words;
    EXPECT_EQ(run.output, "") << c.words;
    EXPECT_NE(run.error.find(std::string("quorvandelite: ")), std::string::npos) << c.words;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << c.words << ": " << run.error;
    // The hint has to start a line and end one. With exactly two line breaks allowed below, both
    // are used up here, so the message before it is a single line.
    EXPECT_NE(run.error.find("\nRun '" + std::string(c.help) + " --help' for more information.\n"),
              std::string::npos)
        << c.words << ": " << run.error;
    // The message and the hint: two lines.
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 2) << run.error;
    // Never the parser library's own words.
    for (const char* raw : {"not expected", "At Most", "required but", "Could not convert"})
      EXPECT_EQ(run.error.find(raw), std::string::npos) << c.words << ": " << run.error;
  }
}

// --line-offset is a whole decimal number, and no line is numbered past 2^53 - 1.
TEST(CommandLineUsage, LineOffsetIsAWholeNumberUpTo2To53) {
  // Besides signs, other notations and trailing letters, the list holds the first number past the
  // limit and one too large for 64 bits, which must get the same message rather than wrap round.
  for (const char* bad : {"1e3", "0x10", "-1", "+5", "", "1.0", "9007199254740992",
                          "99999999999999999999", "12abc"}) {
    // The quotes keep the empty value as an argument of its own; without them the option would
    // have no value at all. The empty input means a wrongly accepted offset ends the run instead
    // of waiting for loans.
    const ShellResult run =
        runShell(std::string("$QV batch --line-offset '") + bad + "' </dev/null");
    EXPECT_TRUE(run.exitedWith(2)) << bad;
    EXPECT_EQ(run.output, "") << bad;
    EXPECT_NE(run.error.find("--line-offset must be a whole number from 0 to 9007199254740991, "
                             "not \"" +
                             std::string(bad) + "\""),
              std::string::npos)
        << run.error;
  }
  // The largest offset takes an empty piece; a line after it would be past
  // what a JSON reader holds exactly.
  const ShellResult largest =
      runShell("printf '1000,12,12\\n' | $QV batch --line-offset 9007199254740991 --format jsonl");
  // Status 1 and not 2: the offset itself is valid, and only the input's first line, numbered
  // offset + 1, goes past the limit.
  EXPECT_TRUE(largest.exitedWith(1)) << largest.error;
  EXPECT_EQ(largest.output, "");
  EXPECT_EQ(largest.error,
            "quorvandelite: the standard input: line 1 would be numbered 9007199254740992, past "
            "the largest line number (9007199254740991)\n");
}

// Whatever a user typed or named comes back with its control bytes and
// broken characters escaped, on every path a message takes.
TEST(CommandLineUsage, MessagesShowControlBytesEscaped) {
  // The shell's printf makes the bytes: ESC is \\033, CSI \\233, DEL \\177.
  const char* const commands[] = {
      "$QV \"$(printf '\\033]0;owned\\007\\033[2J')\"",
      "$QV \"$(printf -- '--\\033[2J')\"",
      "$QV payment \"$(printf '1\\033[2J')\" 5 12",
      "$QV payment 1 5 12 \"$(printf '\\033[2J')\"",
      "$QV payment 1 5 12 \"$(printf -- '--\\033\\2332J\\177')\"",
      "$QV schedule 1 5 12 --format \"$(printf '\\033[2J')\"",
      "$QV schedule 1 5 12 --payment \"$(printf '\\033[2J\\377')\"",
      "$QV batch --line-offset \"$(printf '\\033[2J')\"",
      "$QV batch \"$(printf '/nonexistent/\\033]0;owned\\007')\"",
      "printf '1\\033[2J,5,12\\n' | $QV batch",
  };

  for (const char* command : commands) {
    const ShellResult run = runShell(command);
    EXPECT_FALSE(run.exitedWith(0)) << command;
    // Both streams are read because the commands fail in different ways: a batch can report a bad
    // loan in its records on standard output, not on standard error.
    const std::string said = run.error + run.output;
    // Each command above carries an ESC byte, so its escaped form must show up; output that merely
    // dropped the byte would fail.
    EXPECT_NE(said.find("\\x1B"), std::string::npos) << command << ": " << said;
    for (const char c : said) {
      // Where char is signed, a byte such as octal 233 would be negative; as unsigned it is
      // reported as 155.
      const auto code = static_cast<unsigned char>(c);
      // Line breaks and printable ASCII, 32 to 126, are all that may appear, so a tab, a carriage
      // return or DEL (127) fails too.
      EXPECT_TRUE(c == '\n' || (code >= 32 && code < 127)) << command << ": byte " << int{code};
    }
  }
}

// A repeated option counts as the last one given.
TEST(CommandLineUsage, TheLastOfARepeatedOptionWins) {
  const ShellResult once = runShell("$QV schedule 1000 12 12 --payment 90 --format csv");
  // Each option's first value differs from the one in the single run, so a program that kept the
  // first would write JSON or another table.
  const ShellResult twice =
      runShell("$QV schedule 1000 12 12 --payment 100 --format json --payment 90 --format csv");
  EXPECT_TRUE(twice.exitedWith(0)) << twice.error;
  EXPECT_EQ(twice.output, once.output);
  const ShellResult offsets =
      runShell("printf '1000,12,12\\n' | $QV batch --line-offset 5 --line-offset 7 --format jsonl");
  EXPECT_EQ(offsets.output.rfind("{\"line\":8,", 0), 0u) << offsets.output;
}

// Every command's help fits an 80-column window, and names its one file once.
TEST(CommandLineUsage, HelpFitsEightyColumns) {
  // The empty entry asks for the program's own help.
  for (const char* command : {"", "payment ", "schedule ", "batch "}) {
    const ShellResult help = runShell(std::string("$QV ") + command + "--help");
    ASSERT_TRUE(help.exitedWith(0));
    std::istringstream lines(help.output);
    // The length is in bytes, which equals columns only while the help is plain ASCII.
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 80u) << command << ": " << line;
  }
  const ShellResult batch = runShell("$QV batch --help");
  EXPECT_EQ(batch.output.find("FILE FILE"), std::string::npos) << batch.output;
  EXPECT_NE(batch.output.find("JSONL"), std::string::npos) << batch.output;
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// A negative number is a number, not an option, also as an option's value.
TEST(CommandLineUsage, NegativeNumbersAreNumbers) {
  const ShellResult payment = runShell("$QV payment 1000 5 -12");
  EXPECT_TRUE(payment.exitedWith(0)) << payment.error;
  // The sign comes from the term: with a monthly rate r of 5/1200, 1000 * r / (1 - (1 + r)^12) is
  // about -81.44.
  EXPECT_EQ(payment.output, "-81.44\n");
  // The second command runs only if the first succeeds, and the two outputs arrive as one text.
  // -.5E4 stands after "--" because a number starting with "-." is refused without it, as the
  // usage errors above hold.
  const ShellResult override =
      runShell("$QV schedule 1000 5 -1 --payment -100 --format csv && $QV payment -- -.5E4 5 12");
  EXPECT_TRUE(override.exitedWith(0)) << override.error;
  // A term of -1 months gives a table with its header and no rows, so the payment's figure follows
  // directly.
  EXPECT_EQ(override.output, "month,balance,interest,interest_to_date\n428.04\n");
}

}  // namespace
}  // namespace qv::testing
