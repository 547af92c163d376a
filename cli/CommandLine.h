#pragma once
// The command line: `payment`, `schedule` and `batch`, parsed with CLI11.
// It works without a terminal and never touches one.
#include "cli/CommandStreams.h"

namespace qv {

// Runs the command that the arguments name (argv[0] is the program) and
// returns its exit status. Not for an empty command line: that is the
// full-screen calculator.
int runCommandLine(int argc, const char* const* argv, const CommandStreams& streams);

}  // namespace qv
