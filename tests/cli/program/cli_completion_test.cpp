// The bash completion offers what the program accepts: the same commands,
// options and formats as its help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// What the completion offers when the cursor is after `line`.
std::set<std::string> completions(const std::string& line) {
  const ShellResult run = runShell(
      "exec bash -c '. " + sourceFile("completions/quorvandelite") + "; COMP_WORDS=(" + line +
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorvandelite; printf \"%s\\n\" "
      "\"${COMPREPLY[@]}\"'");
  EXPECT_TRUE(run.exitedWith(0)) << line << run.error;
  return wordsOf(run.output);
}

// The names in "--format FORMAT  text, csv or json; ...".
std::set<std::string> formatsIn(const std::string& help) {
  std::smatch match;
  const std::regex formats("--format FORMAT +([a-z, ]*);");
  if (!std::regex_search(help, match, formats)) return {};
  std::string list = match[1];
  std::replace(list.begin(), list.end(), ',', ' ');
  std::set<std::string> names = wordsOf(list);
  names.erase("or");
  return names;
}

TEST(BashCompletion, OffersTheCommandsOptionsAndFormatsOfTheHelp) {
  EXPECT_EQ(completions("quorvandelite \"\""),
            (std::set<std::string>{"payment", "schedule", "batch", "--help", "--version"}));
  EXPECT_EQ(completions("quorvandelite sch"), (std::set<std::string>{"schedule"}));
  for (const std::string command : {"payment", "schedule", "batch"}) {
    const ShellResult help = runShell("$QV " + command + " --help");
    ASSERT_TRUE(help.exitedWith(0));
    EXPECT_EQ(completions("quorvandelite " + command + " 1000 -"), optionsIn(help.output))
        << command;
    if (command != "payment") {
      EXPECT_EQ(completions("quorvandelite " + command + " --format \"\""), formatsIn(help.output))
          << command;
    }
  }
}

TEST(BashCompletion, OffersFilesToBatch) {
  const ShellResult run =
      runShell("touch loans.csv; exec bash -c '. " + sourceFile("completions/quorvandelite") +
               "; COMP_WORDS=(quorvandelite batch lo); COMP_CWORD=2; _quorvandelite; echo "
               "\"${COMPREPLY[@]}\"'");
  EXPECT_EQ(run.output, "loans.csv\n");
}

}  // namespace
}  // namespace qv::testing
