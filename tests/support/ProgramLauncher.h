#pragma once
// What starts the program under test in front of its own path: nothing in a
// native build; in a build for another processor, the emulator that runs it
// (qemu-aarch64 -L /usr/aarch64-linux-gnu for arm64), which the build names
// as QUORVANDELITE_EMULATOR, words separated by blanks, as the shell splits
// the $QV of the command-line tests.
#include <sstream>
#include <string>
#include <vector>

namespace qv::testing {

inline std::vector<std::string> programLauncher() {
  std::istringstream words(QUORVANDELITE_EMULATOR);
  std::vector<std::string> launcher;
  for (std::string word; words >> word;) launcher.push_back(word);
  return launcher;
}

// The launcher and the program as one command line for the shell.
inline std::string programCommandLine(const std::string& program) {
  std::string line;
  for (const std::string& word : programLauncher()) line += word + ' ';
  return line + program;
}

}  // namespace qv::testing
