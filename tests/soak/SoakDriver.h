#pragma once
// The soak run: phases, checks and the report.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/soak/SoakProcess.h"

namespace qv::soak {

struct Options {
  // The program, and what starts it in front of its path (an emulator).
  std::vector<std::string> launcher;
  std::string program;
  long keys = 20000;
  double seconds = 60;
  std::uint64_t seed = 0;
  // The first part of the keys goes to one process that no key may end.
  double longLivedShare = 0.4;
  // How far its resident size may grow; 0 reports it without a limit.
  long rssLimitKiB = 512;
  // How long a steering key may go unanswered.
  milliseconds deadline{5000};
};

// Runs the soak and prints its report; true when every check held.
bool runSoak(const Options& options);

}  // namespace qv::soak
