// The program. With no arguments: the start-up checks, then the calculator
// on the real terminal; every way out of the calculator arrives here as
// ProgramEnd, so the terminal is put back in one place. With arguments: the
// command line, which never touches the terminal.
#include <cstdio>
#include <string>

#include "app/StartupChecks.h"
#include "calculator/Calculator.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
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
  auto terminal = qv::PosixTerminal::open(whyNot);
  if (!terminal) {
    qv::reportMessage(qv::CommandStreams{}, whyNot);
    return 1;
  }

  qv::ProgramEnd end;
  {
    qv::Console console(*terminal);
    try {
      qv::runCalculator(console);
    } catch (const qv::ProgramEnd& how) {
      // The calculator ends only this way.
      end = how;
    }
    terminal->finish(console.screen, end.cause == qv::EndCause::LeavingClear
                                         ? qv::Handback::Cleared
                                         : qv::Handback::BelowTheScreen);
  }
  // The modes and the signal handlers go back as they were found.
  terminal.reset();
  // Ended from outside: the caller sees the signal, as with any program.
  if (end.cause == qv::EndCause::Signal) qv::endBySignal(end.signal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return runFullScreen();
  qv::takeDefaultPipeSignal();
  return qv::runCommandLine(argc, argv, qv::CommandStreams{});
}
