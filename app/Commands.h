#pragma once
// The three commands, each given what the command line parsed.
#include <cstdint>
#include <optional>
#include <string>

#include "app/CommandLine.h"

namespace qv {

// The loan's numbers as texts, still to be read by the number reader.
struct LoanArguments {
  std::string amount;
  std::string rate;
  std::string months;
  std::optional<std::string> payment;
};

struct BatchOptions {
  std::string file = "-";  // "-": standard input
  bool schedule = false;
  BatchFormat format = BatchFormat::Csv;
  // The input is a piece of a larger file that starts after this many
  // lines: the lines are numbered from offset + 1, no header line is looked
  // for and none is written (the piece at the start of the file has them).
  std::int64_t lineOffset = 0;
};

ExitStatus runPaymentCommand(const LoanArguments& loan, const CommandStreams& streams);
ExitStatus runScheduleCommand(const LoanArguments& loan, ScheduleFormat format,
                              const CommandStreams& streams);
ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams);

class OutputBuffer;

// The end of a command that wrote to `out`: what is left is written, and a
// failed write is reported (status 1) rather than lost.
ExitStatus finishOutput(OutputBuffer& out, const CommandStreams& streams, ExitStatus status);

// "quorvandelite: <message>" and the hint to the command's help, as a usage
// error reports it.
ExitStatus reportUsageError(const CommandStreams& streams, const std::string& command,
                            const std::string& message);

}  // namespace qv
