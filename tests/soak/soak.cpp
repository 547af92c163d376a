// The soak test: a long stream of random keystrokes into the real program on
// a pseudo-terminal, steered through every screen, with resizes among them.
// Each program run must end with status 0 and no sanitizer report, each
// steering key must be answered within the deadline, and one long-lived
// process must keep its resident size flat.
//
//   quorvandelite_soak [--keys N] [--seconds S] [--seed N] [--program PATH]
//                      [--long-lived-share F] [--rss-limit-kib N] [--deadline-ms N]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

#include "tests/soak/SoakDriver.h"
#include "tests/support/ProgramLauncher.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: quorvandelite_soak [--keys N] [--seconds S] [--seed N] [--program PATH]\n"
               "                          [--long-lived-share F] [--rss-limit-kib N]\n"
               "                          [--deadline-ms N]\n");
}

bool parse(int argc, char** argv, qv::soak::Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    try {
      if (name == "--keys") {
        options.keys = std::stol(value);
      } else if (name == "--seconds") {
        options.seconds = std::stod(value);
      } else if (name == "--seed") {
        options.seed = std::stoull(value);
      } else if (name == "--program") {
        options.program = value;
      } else if (name == "--long-lived-share") {
        options.longLivedShare = std::stod(value);
      } else if (name == "--rss-limit-kib") {
        options.rssLimitKiB = std::stol(value);
      } else if (name == "--deadline-ms") {
        options.deadline = qv::soak::milliseconds{std::stol(value)};
      } else {
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
  }
  return options.keys > 0 && options.seconds > 0 && options.longLivedShare >= 0 &&
         options.longLivedShare <= 1;
}

}  // namespace

int main(int argc, char** argv) {
  qv::soak::Options options;
#ifdef QUORVANDELITE_EXECUTABLE
  options.program = QUORVANDELITE_EXECUTABLE;
#endif
  options.launcher = qv::testing::programLauncher();
  options.seed = std::random_device{}();
  if (!parse(argc, argv, options) || options.program.empty()) {
    usage();
    return 2;
  }
  return qv::soak::runSoak(options) ? 0 : 1;
}
