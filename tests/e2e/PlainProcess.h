#pragma once
// A run of a program without a terminal: stdin from /dev/null, stdout and
// stderr caught in pipes.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::e2e {

struct PlainRun {
  std::optional<int> waitStatus;  // none if it did not end in time (it is then killed)
  std::string standardOutput;
  std::string standardError;
};

// `command` is the executable's path and its arguments.
PlainRun runWithoutTerminal(const std::vector<std::string>& command,
                            const std::vector<std::string>& environment,
                            std::chrono::milliseconds timeout);

}  // namespace qv::e2e
