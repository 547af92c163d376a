#pragma once
// Where a command reads and writes, and what its exit status says.

namespace qv {

// Standard input, output and error in the program; files in the tests.
struct CommandStreams {
  int input = 0;
  int output = 1;
  int error = 2;
};

enum class ExitStatus : int {
  Written = 0,  // every figure was written
  Failed = 1,   // the calculator refused or stopped (in a batch: any line), or I/O failed
  Usage = 2,    // the command line itself is wrong
};

}  // namespace qv
