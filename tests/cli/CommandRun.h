#pragma once
// Runs the command line in this process, with standard input, output and
// error in memory files, and gives back what it wrote.
#include <sys/mman.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace qv::testing {

struct CommandResult {
  int status = -1;
  std::string output;
  std::string error;
};

class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("quorvandelite-test", MFD_CLOEXEC)) {}
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  void write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  std::string contents() const {
    std::string text;
    char buffer[65536];
    ::lseek(fd_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int fd_;
};

// The lines of a command's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `words` without the program's name.
inline CommandResult runCommand(const std::vector<std::string>& words,
                                const std::string& input = "") {
  MemoryFile in, out, err;
  in.write(input);
  std::vector<const char*> argv{"quorvandelite"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  CommandResult result;
  result.status = runCommandLine(static_cast<int>(argv.size()), argv.data(),
                                 CommandStreams{in.fd(), out.fd(), err.fd()});
  result.output = out.contents();
  result.error = err.contents();
  return result;
}

}  // namespace qv::testing
