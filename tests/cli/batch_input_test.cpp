// Which lines of a batch input make records and what number each carries:
// a plain file cut anywhere after `--number-lines` gives, piece by piece
// with `--numbered`, the single run's bytes; numbered lines that cannot be
// right are refused; no line is numbered past 2^53 - 1.
#include <gtest/gtest.h>

#include "tests/cli/CommandRun.h"
#include "tests/cli/OddBatchFiles.h"

namespace qv::testing {
namespace {

const std::vector<std::vector<std::string>> BatchForms = {
    {}, {"--schedule"}, {"--format", "jsonl"}, {"--format", "jsonl", "--schedule"}};

std::vector<std::string> with(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// The text's lines, each with its line end, in pieces of `size` lines.
std::vector<std::string> piecesOf(const std::string& text, std::size_t size) {
  std::vector<std::string> pieces;
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    if (lines++ % size == 0) pieces.emplace_back();
    pieces.back() += text.substr(start, end - start);
    start = end;
  }
  return pieces;
}

TEST(BatchNumberedLines, PiecesCutAnywhereGiveTheSingleRunsBytes) {
  for (const OddBatchFile& file : oddBatchFiles()) {
    SCOPED_TRACE(file.name);
    const CommandResult numbered = runCommand({"batch", "--number-lines"}, file.text);
    ASSERT_EQ(numbered.status, 0) << numbered.error;
    for (const std::vector<std::string>& form : BatchForms) {
      const CommandResult single = runCommand(with({"batch"}, form), file.text);
      for (const std::size_t size : {1, 2, 3, 5, 1000}) {
        std::string joined;
        int status = 0;
        for (const std::string& piece : piecesOf(numbered.output, size)) {
          const CommandResult run = runCommand(with({"batch", "--numbered"}, form), piece);
          joined += run.output;
          status = std::max(status, run.status);
        }
        EXPECT_EQ(joined, single.output) << ::testing::PrintToString(form) << " pieces of " << size;
        EXPECT_EQ(status, single.status) << ::testing::PrintToString(form) << " pieces of " << size;
      }
    }
  }
}

TEST(BatchNumberedLines, AreTheNumberTabAndLineOfEachLineThatMakesARecord) {
  const CommandResult run = runCommand({"batch", "--number-lines"},
                                       "\xEF\xBB\xBF# c\n\namount,rate,months\n1000,12,12\r\n" +
                                           std::string(4097, '1') + "\nx\r\r\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output,
            "# numbered by quorvandelite batch --number-lines\n4\t1000,12,12\n5\n6\tx\r\r\n");
  // A piece from the middle of a file has no header to hold the place of.
  EXPECT_EQ(runCommand({"batch", "--number-lines", "--line-offset", "9"}, "\n1,2,3\n").output,
            "11\t1,2,3\n");
}

TEST(BatchNumberedLines, LinesThatCannotBeRightStopTheBatch) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;       // the records before the line
    std::string refusedLine;  // its line number in the piece
  };
  // Line 3's record, as a piece of a plain file gives it.
  const std::string record = runCommand({"batch", "--line-offset", "2"}, "1000,12,12\n").output;
  const Case cases[] = {
      {"a plain file", "1000,12,12\n", "", "1"},
      {"a number that falls", "3\t1000,12,12\n2\t1000,12,12\n", record, "2"},
      {"a number twice", "3\t1000,12,12\n3\t1000,12,12\n", record, "2"},
      {"the header's place after the first line",
       "3\t1000,12,12\n# numbered by quorvandelite batch --number-lines\n", record, "2"},
      {"line 0", "0\t1000,12,12\n", "", "1"},
      {"a number past 2^53 - 1", "9007199254740992\t1000,12,12\n", "", "1"},
      {"a blank for the tab", "3 1000,12,12\n", "", "1"},
      {"a sign", "+3\t1000,12,12\n", "", "1"},
      {"a line too long to be numbered", "3\t" + std::string(4200, ' ') + "1,1,1\n", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = runCommand({"batch", "--numbered"}, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, "quorvandelite: the standard input: line " + c.refusedLine +
                             " is not as --number-lines writes it (a line number, a tab and the "
                             "line; the numbers rising)\n");
  }
  // The largest number, and a line too long to read, come through.
  const CommandResult largest =
      runCommand({"batch", "--numbered", "--format", "jsonl"}, "5\n9007199254740991\t1000,12,12\n");
  EXPECT_EQ(largest.status, 1);
  const auto lines = linesOf(largest.output);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("{\"line\":5,\"error\":", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("{\"line\":9007199254740991,\"loan\"", 0), 0u) << lines[1];
}

TEST(BatchNumberedLines, NoLineIsNumberedPastTheLargestADoubleHolds) {
  const std::string refusal =
      "quorvandelite: the standard input: line 2 would be numbered 9007199254740992, past the "
      "largest line number (9007199254740991)\n";
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, {"--format", "jsonl"}, {"--number-lines"}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    const CommandResult run = runCommand(with({"batch", "--line-offset", "9007199254740990"}, form),
                                         "1000,12,12\n\n1000,12,12\n");
    EXPECT_EQ(run.status, 1);
    const auto lines = linesOf(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("9007199254740991"), std::string::npos) << run.output;
    // Numbered lines end with a line that fails the piece holding it.
    EXPECT_EQ(lines.size(), !form.empty() && form[0] == "--number-lines" ? 2u : 1u) << run.output;
    EXPECT_EQ(run.error, refusal);
  }
  // An empty piece at the largest offset is a piece like any other.
  const CommandResult empty = runCommand({"batch", "--line-offset", "9007199254740991"}, "");
  EXPECT_EQ(empty.status, 0) << empty.error;
  EXPECT_EQ(empty.output, "");
}

// Numbered lines of an input that could not be read to the end fail the
// piece that holds their end, and so the recipe, even where a pipe hides
// the status of --number-lines.
TEST(BatchNumberedLines, AnInputNotReadToTheEndFailsThePieceWithItsEnd) {
  const CommandResult missing = runCommand({"batch", "--number-lines", "/nonexistent/loans.csv"});
  EXPECT_EQ(missing.status, 1);
  const CommandResult stopped = runCommand(
      {"batch", "--number-lines", "--line-offset", "9007199254740990"}, "1,1,1\n2,2,2\n");
  EXPECT_EQ(stopped.status, 1);
  for (const CommandResult& numbered : {missing, stopped}) {
    const std::size_t last = numbered.output.rfind('\n', numbered.output.size() - 2);
    const std::string lastLine = numbered.output.substr(last == std::string::npos ? 0 : last + 1);
    const CommandResult piece = runCommand({"batch", "--numbered"}, "7\t1000,12,12\n" + lastLine);
    EXPECT_EQ(piece.status, 1) << lastLine;
    EXPECT_EQ(linesOf(piece.output).size(), 1u) << piece.output;  // line 7's record
    EXPECT_EQ(piece.error,
              "quorvandelite: the standard input: line 2 says that --number-lines did not read its "
              "input to the end\n");
  }
}

TEST(BatchNumberedLines, OptionsThatCannotGoTogetherAreAUsageError) {
  struct Case {
    std::vector<std::string> words;
    const char* problem;
  };
  const Case cases[] = {
      {{"--number-lines", "--numbered"},
       "--number-lines and --numbered cannot go together (the one writes what the other reads)"},
      {{"--number-lines", "--schedule"},
       "--number-lines writes no figures, so it takes no --schedule"},
      {{"--format", "jsonl", "--number-lines"},
       "--number-lines writes no figures, so it takes no --format"},
      {{"--numbered", "--line-offset", "5"},
       "--numbered takes no --line-offset: each numbered line says its number"},
  };
  for (const Case& c : cases) {
    const CommandResult run = runCommand(with({"batch"}, c.words), "1000,12,12\n");
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, std::string("quorvandelite: ") + c.problem +
                             "\nRun 'quorvandelite batch --help' for more information.\n");
  }
}

}  // namespace
}  // namespace qv::testing
