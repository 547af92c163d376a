#pragma once
// The batch's lines made records, as far as its input goes: the command line
// runs it over a file to its end in one go; the npm package and the Python
// module feed it the input as it comes and take the output in pieces, with
// the same bytes.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "cli/BatchInput.h"
#include "cli/BatchRecords.h"
#include "cli/Commands.h"
#include "cli/LineSource.h"
#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"

namespace qv {

class BatchQueue;

enum class BatchProgress {
  NeedMore,   // a fed source wants more input
  Paused,     // the output reached the mark given; the next call goes on
  Ended,      // the input ended, or the output failed (`out` says which)
  ReadError,  // the input could not be read (`lines.error()`)
  Refused,    // a line cannot be numbered (`refusal()` says why); the batch stops
};

class BatchRun {
 public:
  explicit BatchRun(const BatchOptions& options);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  static constexpr std::uint64_t NoPause = std::numeric_limits<std::uint64_t>::max();
  // Lines of `lines` as records into `out`, until the input wants more or
  // ends, or until a record ends once `out` has taken `pauseAt` bytes.
  BatchProgress readLines(LineSource& lines, OutputBuffer& out, std::uint64_t pauseAt = NoPause);
  std::int64_t failedLines() const;
  const std::string& refusal() const { return input_.refusal(); }
  // The source to run over: the lines of `fd`, or of the bytes its caller
  // feeds it. Made here, so that it hands out the longest line the batch
  // takes (a numbered line's number and tab besides).
  LineSource linesOf(int fd) const;
  LineSource fedLines() const;

 private:
  BatchProgress afterWaiting(OutputBuffer& out, std::uint64_t pauseAt, BatchProgress progress);
  // With --number-lines: a line (a loan's or one too long) after its
  // number, not its records.
  void writeNumbered(OutputBuffer& out, const BatchLine& line);

  BatchInput input_;
  bool numberLines_;
  std::unique_ptr<BatchRecords> records_;
  std::unique_ptr<BatchQueue> queue_;
  TypedLoan typed_;
  std::string message_;
  std::string unquoted_;
};

// The last line of numbered lines that stop short: the piece that holds it
// fails, so that the recipes fail even where a pipe hides the status of
// --number-lines.
void writeNumberedStop(OutputBuffer& out);

}  // namespace qv
