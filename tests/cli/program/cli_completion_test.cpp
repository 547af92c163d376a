// The bash completion offers what the program accepts (the same commands,
// options and formats as its help lists), and completes the batch input as
// file names: typed into a real bash, a folder gets its / and a name with a
// blank stays one word.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

using Words = std::set<std::string>;

Words wordsOf(const std::string& text) {
  Words words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// What the completion offers when the cursor is after `line`, the words as
// bash splits them.
Words completions(const std::string& line) {
  const ShellResult run = runShell(
      "exec bash -c '. " + sourceFile("completions/quorvandelite") + "; COMP_WORDS=(" + line +
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorvandelite; printf \"%s\\n\" "
      "\"${COMPREPLY[@]}\"'");
  EXPECT_TRUE(run.exitedWith(0)) << line << run.error;
  return wordsOf(run.output);
}

TEST(BashCompletion, OffersTheCommandsOptionsAndFormatsOfTheHelp) {
  EXPECT_EQ(completions("quorvandelite \"\""),
            (Words{"payment", "schedule", "batch", "--help", "-h", "--version"}));
  const ShellResult help = runShell("$QV --help");
  ASSERT_TRUE(help.exitedWith(0));
  for (const char* option : {"-h", "--help", "--version"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;

  struct Command {
    std::string name;
    Words formats;  // none: no --format
  };
  const Command commands[] = {
      {"payment", {}}, {"schedule", {"text", "csv", "json"}}, {"batch", {"csv", "jsonl"}}};
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    const ShellResult commandHelp = runShell("$QV " + command.name + " --help");
    ASSERT_TRUE(commandHelp.exitedWith(0));
    EXPECT_EQ(completions("quorvandelite " + command.name + " 1000 -"),
              optionsIn(commandHelp.output));
    if (command.formats.empty()) continue;
    EXPECT_EQ(completions("quorvandelite " + command.name + " --format \"\""), command.formats);
    for (const std::string& format : command.formats)
      EXPECT_TRUE(std::regex_search(commandHelp.output, std::regex("\\b" + format + "\\b")))
          << format << " is not in the help";
  }
  // Where a number goes, nothing is offered: a TAB must not type an option.
  for (const char* line : {"quorvandelite payment \"\"", "quorvandelite schedule 1000 12 \"\"",
                           "quorvandelite schedule 1000 12 12 --payment \"\"",
                           "quorvandelite batch --line-offset \"\""})
    EXPECT_EQ(completions(line), Words{}) << line;
}

// Lines typed into an interactive bash with the completion loaded, TAB
// where the line has \t, in a folder holding "my loans/loans.csv",
// other.csv and a folder csv; `quorvandelite` itself is a function that
// shows the words it was given.
TEST(BashCompletion, CompletesWhatATabCompletesInBash) {
  struct Case {
    const char* name;
    std::string typed;
    std::string words;  // as the command was given them
  };
  const Case cases[] = {
      {"a folder with a blank: one word, with its /", "batch my\t", "<batch><my loans/>"},
      {"and the file in it", "batch my\t\t", "<batch><my loans/loans.csv>"},
      {"the blank typed escaped", "batch my\\ l\t", "<batch><my loans/>"},
      {"the blank typed in quotes", "batch \"my l\t", "<batch><my loans/>"},
      {"a file", "batch ot\t", "<batch><other.csv>"},
      {"only one file", "batch other.csv ot\t", "<batch><other.csv><ot>"},
      {"a command", "sch\t", "<schedule>"},
      {"a global option", "--v\t", "<--version>"},
      {"an option of schedule", "schedule 1 2 3 --p\t", "<schedule><1><2><3><--payment>"},
      {"an option of batch", "batch --line\t", "<batch><--line-offset>"},
      {"a format of schedule", "schedule 1 2 3 --format j\t",
       "<schedule><1><2><3><--format><json>"},
      {"a format of batch", "batch --format j\t", "<batch><--format><jsonl>"},
      {"a format after =", "batch --format=j\t", "<batch><--format=jsonl>"},
      {"a format is no folder, even beside one of its name", "batch --format c\t",
       "<batch><--format><csv>"},
      {"no file where a number goes", "payment o\t", "<payment><o>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string keys = "set -o emacs\n. '" + sourceFile("completions/quorvandelite") +
                             "'\nquorvandelite() { printf '<%s>' \"$@\"; echo; }\nquorvandelite " +
                             c.typed + "\n";
    // A bash of its own: no start-up files, no inputrc, history in the folder.
    const ShellResult run = runShell(
        "mkdir 'my loans' csv && : > 'my loans/loans.csv' && : > other.csv && "
        "env -i PATH=\"$PATH\" HOME=\"$PWD\" INPUTRC=/dev/null "
        "bash --norc --noprofile -i < keys 2>/dev/null",
        {{"keys", keys}});
    EXPECT_TRUE(run.exitedWith(0)) << run.error;
    EXPECT_EQ(run.output, c.words + "\n") << ::testing::PrintToString(c.typed);
  }
}

}  // namespace
}  // namespace qv::testing
