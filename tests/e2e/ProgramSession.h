#pragma once
// The calculator itself on the pseudo-terminal, and what its title screen
// must look like.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/PtySession.h"
#include "tests/e2e/ScreenPicture.h"
#include "tests/support/ProgramLauncher.h"

namespace qv::e2e {

inline constexpr const char* TitlePrompt = "Press SPACEBAR to continue or the X Key to EXIT";
inline constexpr const char* ProgramTitle = "QUORVANDELITE CALCULATOR";

// The program under test: the one this build made, or another copy of it
// (an installed package, say) named by QUORVANDELITE_PROGRAM.
inline std::string programUnderTest() {
  const char* other = std::getenv("QUORVANDELITE_PROGRAM");
  return other != nullptr && *other != '\0' ? other : QUORVANDELITE_EXECUTABLE;
}

// The program under test with what starts it, as one command.
inline std::vector<std::string> programCommand() {
  std::vector<std::string> command = testing::programLauncher();
  command.push_back(programUnderTest());
  return command;
}

inline SessionOptions programOptions() {
  SessionOptions options;
  options.launcher = testing::programLauncher();
  options.executable = programUnderTest();
  // The clock lines are compared with the test's own clock.
  if (const char* zone = std::getenv("TZ"))
    options.environment.push_back(std::string("TZ=") + zone);
  return options;
}

inline bool showsTitle(const PtySession& session) {
  return session.text(21, 15, 47) == TitlePrompt;
}

inline std::string boxEdge(const char* left, const char* right) {
  std::string edge = left;
  for (int i = 0; i < 40; ++i) edge += "═";
  return edge + right;
}

// The title screen on a screen cleared in 7 on 0. The credit lines are the
// program's own texts, so only their places are fixed here; the clock lines'
// digits change.
inline ExpectedScreen expectedTitleScreen() {
  ExpectedScreen screen;
  screen.place(5, 18, boxEdge("╔", "╗"), 9);
  for (int row = 6; row <= 9; ++row) screen.place(row, 18, "║", 9).place(row, 59, "║", 9);
  screen.anything(6, 28, 21).anything(7, 23, 33).anything(8, 23, 33);
  screen.place(9, 22, "      ", 11).anything(9, 28, 21);
  screen.place(10, 18, boxEdge("╚", "╝"), 9);
  screen.place(13, 18, boxEdge("╔", "╗"), 12);
  for (int row = 14; row <= 15; ++row) screen.place(row, 18, "║", 12).place(row, 59, "║", 12);
  screen.anything(14, 22, 34);
  screen.place(15, 27, ProgramTitle, 25);
  screen.place(16, 18, boxEdge("╚", "╝"), 12);
  screen.anything(18, 34, 10).anything(19, 35, 8);
  screen.place(21, 15, TitlePrompt, 14);
  return screen;
}

}  // namespace qv::e2e
