#pragma once
// The command line: `payment`, `schedule` and `batch`, parsed with CLI11.
// It works without a terminal and never touches one.
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Where a command reads and writes (standard input, output and error in
// the program; files in the tests).
struct CommandStreams {
  int input = 0;
  int output = 1;
  int error = 2;
};

// The exit statuses of the command line.
enum class ExitStatus : int {
  Written = 0,  // every figure was written
  Failed = 1,   // the calculator refused or stopped (in a batch: any line), or I/O failed
  Usage = 2,    // the command line itself is wrong
};

enum class ScheduleFormat { Text, Csv, Json };
enum class BatchFormat { Csv, Jsonl };

// Runs the command that the arguments name (argv[0] is the program) and
// returns its exit status. Not for an empty command line: that is the
// full-screen calculator.
int runCommandLine(int argc, const char* const* argv, const CommandStreams& streams);

// Ends the program at once and quietly when the reader of the output goes
// away, whatever the parent left SIGPIPE set to.
void takeDefaultPipeSignal();

}  // namespace qv
