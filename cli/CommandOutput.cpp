/*
 * Puts the program's name before each message and turns a failure into the exit status the command
 * returns.
 */
#include "cli/CommandOutput.h"

#include <cstring>

namespace qv {

void reportMessage(const CommandStreams& streams, std::string_view message) {
  // The message is built whole first, so it goes out in one call of writeMessage.
  std::string line(ProgramName);
  line += ": ";
  line += message;
  line += '\n';
  writeMessage(streams.error, line);
}

ExitStatus finishOutput(OutputBuffer& out, const CommandStreams& streams, ExitStatus status) {
  // The caller's status stands only if the flush succeeds; otherwise Failed replaces it.
  if (out.flush()) return status;
  return reportSystemError(streams, "cannot write the output", out.error());
}

ExitStatus reportUsageError(const CommandStreams& streams, std::string_view command,
                            std::string_view message) {
  std::string helpCommand(ProgramName);
  if (!command.empty()) (helpCommand += ' ') += command;
  reportMessage(streams,
                std::string(message) + "\nRun '" + helpCommand + " --help' for more information.");
  return ExitStatus::Usage;
}

ExitStatus reportSystemError(const CommandStreams& streams, std::string_view what, int error) {
  // error is an errno value, as strerror expects.
  reportMessage(streams, std::string(what) + ": " + std::strerror(error));
  return ExitStatus::Failed;
}

}  // namespace qv
