#pragma once
// How a command ends and says what went wrong: the last of its output
// written, and its messages on standard error, each "quorvandelite: ..." as
// one line.
#include <string>
#include <string_view>

#include "cli/CommandStreams.h"
#include "cli/OutputBuffer.h"

namespace qv {

constexpr std::string_view ProgramName = "quorvandelite";

// "quorvandelite: <message>" on standard error.
void reportMessage(const CommandStreams& streams, std::string_view message);

// The end of a command that wrote to `out`: what is left is written, and a
// failed write is reported (status 1) rather than lost.
ExitStatus finishOutput(OutputBuffer& out, const CommandStreams& streams, ExitStatus status);

// "quorvandelite: <message>" and the hint to the command's help (the
// program's when `command` is empty); status 2.
ExitStatus reportUsageError(const CommandStreams& streams, std::string_view command,
                            std::string_view message);

// "quorvandelite: <what>: <the system's reason>"; status 1.
ExitStatus reportSystemError(const CommandStreams& streams, std::string_view what, int error);

}  // namespace qv
