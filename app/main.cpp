// The program: the start-up checks, then the calculator on the real terminal.
// Every way out of the calculator arrives here as ProgramEnd, so the terminal
// is put back in one place.
#include <cstdio>
#include <string>

#include "app/StartupChecks.h"
#include "calculator/Calculator.h"
#include "screen/Console.h"
#include "terminal/PosixTerminal.h"

int main() {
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
