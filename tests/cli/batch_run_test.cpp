// A batch fed its input in pieces and taken in pieces, as the npm package
// runs it: the command line's bytes and count of failed lines, whatever the
// pieces and wherever it pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/BatchRun.h"
#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// Checks that a batch run fed by hand produces the same bytes and failure count as the batch
// command given the same text. One helper drives the run: it asks for progress, resumes after a
// pause, hands over the next piece when more input is wanted, and signals the end once everything
// is given. The tests get their expected results from the command itself, so they compare two ways
// of running rather than fixed texts.
struct FedRun {
  std::string output;
  std::int64_t failedLines = 0;
  int pauses = 0;
};

// The piece size must be above zero: with zero, no input would ever be handed over and the loop
// would not end.
FedRun feedBatch(const BatchOptions& options, const std::string& input, std::size_t piece,
                 std::uint64_t pauseEvery) {
  FedRun result;
  std::string sink;
  OutputBuffer out(sink);
  BatchRun run(options);
  LineSource lines = run.fedLines();
  std::size_t given = 0;
  for (;;) {
    // The limit is worked out afresh on each call from what the buffer has taken so far, so every
    // resumption may write a further pauseEvery bytes.
    const BatchProgress progress = run.readLines(lines, out, out.taken() + pauseEvery);
    if (progress == BatchProgress::Ended) break;
    EXPECT_NE(progress, BatchProgress::ReadError);
    EXPECT_NE(progress, BatchProgress::Refused) << run.refusal();
    // The expectations above only record a failure, so the loop has to be left here.
    if (progress == BatchProgress::ReadError || progress == BatchProgress::Refused) break;
    if (progress == BatchProgress::Paused) {
      ++result.pauses;
      continue;
    }
    if (given == input.size()) {
      // The end is signalled separately from the last bytes, and the loop goes on so that a last
      // line without a newline, such as "2500,3.5,36", is still processed.
      lines.endInput();
      continue;
    }
    const std::span<char> room = lines.room();
    const std::size_t count = std::min({piece, room.size(), input.size() - given});
    std::copy_n(input.data() + given, count, room.data());
    lines.add(count);
    given += count;
  }
  // The sink is read only after this flush, since output may still be held in the buffer.
  EXPECT_TRUE(out.flush());
  result.output = sink;
  result.failedLines = run.failedLines();
  return result;
}

TEST(BatchRun, FedInPiecesWritesTheCommandLinesBytes) {
  const std::string tooLong(MaxBatchLineLength + 10, '7');
  const std::string inputs[] = {
      "\xEF\xBB\xBF"
      "amount,rate,months\r\n10000,10,12\r\n\n# note\n1000,12,3,400\n0,0,0\nx\n" +
          tooLong + "\n99999999,1.2E+104,3,1\n\"1,000\",12,2\n2500,3.5,36",
      "\n# only a comment first\namount,rate,months\n40000,10.5,60\n",
      tooLong,
      "",
  };
  for (const std::string& input : inputs) {
    for (const bool schedule : {false, true}) {
      for (const char* format : {"csv", "jsonl"}) {
        for (const std::int64_t lineOffset : {0, 40}) {
          std::vector<std::string> words = {"batch", "--format", format, "--line-offset",
                                            std::to_string(lineOffset)};
          if (schedule) words.push_back("--schedule");
          const CommandResult expected = runCommand(words, input);
          BatchOptions options;
          options.schedule = schedule;
          options.format =
              std::string_view(format) == "csv" ? BatchFormat::Csv : BatchFormat::Jsonl;
          options.lineOffset = lineOffset;
          // The first 15 characters of the error are "quorvandelite: "; the number after them is
          // the count of failed lines, and stoll stops at the text that follows it.
          const std::int64_t failed =
              expected.status == 0 ? 0 : std::stoll(expected.error.substr(15));
          for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
            for (const std::uint64_t pauseEvery : {std::uint64_t{1}, BatchRun::NoPause}) {
              const FedRun fed = feedBatch(options, input, piece, pauseEvery);
              const std::string what = std::string(format) + (schedule ? " schedule" : "") +
                                       " from " + std::to_string(lineOffset) + ", pieces of " +
                                       std::to_string(piece) + ": " + input.substr(0, 20);
              EXPECT_EQ(fed.output, expected.output) << what;
              EXPECT_EQ(fed.failedLines, failed) << what;
              // Paused after every record.
              if (pauseEvery == 1 && !input.empty()) {
                // Empty input is left out because it has no record to pause after.
                EXPECT_GT(fed.pauses, 0) << what;
              }
            }
          }
        }
      }
    }
  }
}

// A line of the longest length taken, numbered (its number and a tab before
// it), is read by a fed run as the command line reads it; one character more
// is too long for both.
TEST(BatchRun, FedNumberedLinesAtTheLimitAsTheCommandLineReadsThem) {
  // The lengths are 10 + (MaxBatchLineLength - 14) + 3, one below the limit, so one added blank
  // reaches the limit and two exceed it.
  const std::string longest = "1000,5,12," + std::string(MaxBatchLineLength - 14, ' ') + "100";
  ASSERT_EQ(longest.size(), MaxBatchLineLength - 1);
  for (const std::string& line : {longest + " ", longest + "  "}) {
    const std::string source = "1000,5,12\n" + line + "\n250,3,6\n";
    const CommandResult numbered = runCommand({"batch", "--number-lines"}, source);
    ASSERT_EQ(numbered.status, 0) << numbered.error;
    BatchOptions options;
    options.lines = BatchLines::NumberLines;
    EXPECT_EQ(feedBatch(options, source, 1000, BatchRun::NoPause).output, numbered.output);
    const CommandResult expected = runCommand({"batch", "--numbered"}, numbered.output);
    // Numbering must not change the result, so the number and tab cannot count towards the line's
    // length.
    EXPECT_EQ(expected.output, runCommand({"batch"}, source).output);
    options.lines = BatchLines::Numbered;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4099}, std::size_t{1} << 20}) {
      const FedRun fed = feedBatch(options, numbered.output, piece, BatchRun::NoPause);
      EXPECT_EQ(fed.output, expected.output) << line.size() << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace qv::testing
