#pragma once
// Runs a shell command line (the real program in pipelines, with files and
// other tools) without a terminal, and gives back its output and status.
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace qv::testing {

struct ShellResult {
  std::optional<int> waitStatus;  // none if it did not end in time (it is then killed)
  std::string output;
  std::string error;
  long peakResidentKiB = 0;  // of the largest process the command ran

  bool exitedWith(int status) const;
  bool killedBy(int signal) const;
};

// Files to put into the working folder first: name -> contents.
using FolderFiles = std::map<std::string, std::string>;

// `script` runs under /bin/sh with $QV naming the program under test (with
// the emulator in front of it where the build has one: $QV stays unquoted) and
// the working directory a fresh temporary folder ($PWD) holding `files`,
// standard input from /dev/null and no controlling terminal.
ShellResult runShell(const std::string& script, const FolderFiles& files = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The program under test and the source tree.
std::string programUnderTest();
std::string sourceFile(const std::string& relative);

// The long options that a help text lists under "Options:".
std::set<std::string> optionsIn(std::string help);

}  // namespace qv::testing
