// The program. With no arguments: the start-up checks, then the calculator
// on the real terminal; every way out of the calculator arrives here as
// ProgramEnd, so the terminal is put back in one place. With arguments: the
// command line, which never touches the terminal.
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/StartupChecks.h"
#include "calculator/Calculator.h"
#include "screen/Console.h"
#include "terminal/PosixTerminal.h"

namespace {

int runFullScreen() {
  if (const auto refusal = qv::startupRefusal(qv::readStartupFacts())) {
    // At the cursor, with no line end, and still a normal end.
    std::fwrite(refusal->data(), 1, refusal->size(), stdout);
    std::fflush(stdout);
    return 0;
  }

  std::string whyNot;
  const auto terminal = qv::PosixTerminal::open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "quorvandelite: %s\n", whyNot.c_str());
    return 1;
  }

  qv::Console console(*terminal);
  try {
    qv::runCalculator(console);
  } catch (const qv::ProgramEnd&) {
    // The calculator ends only this way.
  }
  terminal->finish(console.screen);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return runFullScreen();
  qv::takeDefaultPipeSignal();
  return qv::runCommandLine(argc, argv, qv::CommandStreams{});
}
