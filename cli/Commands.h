#pragma once
// The three commands, each given what the command line parsed.
#include <cstdint>
#include <optional>
#include <string>

#include "cli/CommandStreams.h"
#include "cli/OutputFormats.h"

namespace qv {

// The loan's numbers as texts, still to be read by the number reader.
struct LoanArguments {
  std::string amount;
  std::string rate;
  std::string months;
  std::optional<std::string> payment;
};

// The largest line number a record carries: a whole number that a double,
// and so any JSON or spreadsheet reader, holds exactly. A line whose number
// would pass it stops the batch (status 1) before any record of it is
// written; the largest --line-offset is the same number, for an empty piece.
constexpr std::int64_t MaxLineNumber = (std::int64_t{1} << 53) - 1;
constexpr std::int64_t MaxLineOffset = MaxLineNumber;

// How the input's lines come and what the command writes of them.
enum class BatchLines {
  // A file or a piece of one: the loans' records.
  Plain,
  // What NumberLines wrote (or a piece of it, cut at any line end): the
  // loans' records, numbered as the lines say.
  Numbered,
  // Not the loans' records but the lines that make them, each after its
  // number, and a first line where the header is due, so that the lines can
  // be cut anywhere and each piece run with Numbered.
  NumberLines,
};

struct BatchOptions {
  std::string file = "-";  // "-": standard input
  bool schedule = false;
  BatchFormat format = BatchFormat::Csv;
  BatchLines lines = BatchLines::Plain;
  // The input is a piece of a larger file that starts after this many
  // lines: the lines are numbered from offset + 1, no header line is looked
  // for and none is written (the piece at the start of the file has them).
  std::int64_t lineOffset = 0;
};

ExitStatus runPaymentCommand(const LoanArguments& loan, const CommandStreams& streams);
ExitStatus runScheduleCommand(const LoanArguments& loan, ScheduleFormat format,
                              const CommandStreams& streams);
ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams);

// The batch command's status and the count of its lines that failed, for a
// caller that wants the count as a number rather than from the message.
// `finished`: the whole input was read and every record written (the
// status alone says Failed for failed lines and for a failed read or write).
struct BatchOutcome {
  ExitStatus status = ExitStatus::Written;
  std::int64_t failedLines = 0;
  bool finished = true;
};
BatchOutcome runBatch(const BatchOptions& options, const CommandStreams& streams);

}  // namespace qv
