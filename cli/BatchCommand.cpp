// `batch`: one loan a line in, one record per loan (or per month) out, in
// input order, streaming through fixed buffers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/EscapedText.h"
#include "cli/BatchRun.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/LineSource.h"

namespace qv {
namespace {

// Holds the input's descriptor for one run and closes it on the way out, on each return path, but
// only when this object opened it.
class InputFile {
 public:
  InputFile(const BatchOptions& options, const CommandStreams& streams) {
    if (options.file == "-") {
      fd_ = streams.input;
    } else {
      fd_ = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
      // The standard input's descriptor belongs to the caller, so `owned_` stays false for it, and
      // also after a failed open, where `fd_` is -1.
      owned_ = fd_ >= 0;
    }
  }
  ~InputFile() {
    if (owned_) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// The input's name in a message.
std::string inputName(const BatchOptions& options) {
  return options.file == "-" ? "the standard input" : quotedText(options.file);
}

}  // namespace

ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams) {
  return runBatch(options, streams).status;
}

BatchOutcome runBatch(const BatchOptions& options, const CommandStreams& streams) {
  const InputFile input(options, streams);
  if (input.fd() < 0) {
    // Taken before anything else runs, since the writes below may change errno.
    const int error = errno;
    // Without the stop line, the numbered run that reads this output would take it for an empty
    // input that ended well.
    if (options.lines == BatchLines::NumberLines) {
      OutputBuffer out(streams.output);
      writeNumberedStop(out);
      out.flush();
    }
    return {reportSystemError(streams, "cannot open " + inputName(options), error), 0, false};
  }

  BatchRun run(options);
  LineSource lines = run.linesOf(input.fd());
  OutputBuffer out(streams.output);
  switch (run.readLines(lines, out)) {
    case BatchProgress::ReadError:
      return {reportSystemError(streams, "cannot read " + inputName(options), lines.error()),
              run.failedLines(), false};
    case BatchProgress::Refused:
      reportMessage(streams, inputName(options) + ": " + run.refusal());
      return {ExitStatus::Failed, run.failedLines(), false};
    default: break;
  }
  const std::int64_t failedLines = run.failedLines();
  // A failed write is settled first: the outcome still carries the count of failed lines, but
  // their message is left out.
  if (finishOutput(out, streams, ExitStatus::Written) != ExitStatus::Written)
    return {ExitStatus::Failed, failedLines, false};
  if (failedLines > 0) {
    reportMessage(streams, std::to_string(failedLines) + (failedLines == 1 ? " line" : " lines") +
                               " failed; the records say why");
    // The input was read to its end here, so the outcome's last member keeps its default, where
    // the returns above set it false.
    return {ExitStatus::Failed, failedLines};
  }
  return {ExitStatus::Written, 0};
}

}  // namespace qv
