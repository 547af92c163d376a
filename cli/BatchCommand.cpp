// `batch`: one loan a line in, one record per loan (or per month) out, in
// input order, streaming through fixed buffers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/BatchInput.h"
#include "cli/BatchLine.h"
#include "cli/BatchQueue.h"
#include "cli/BatchRecords.h"
#include "cli/BatchRun.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/LineSource.h"
#include "base/EscapedText.h"

namespace qv {
namespace {

class InputFile {
 public:
  InputFile(const BatchOptions& options, const CommandStreams& streams) {
    if (options.file == "-") {
      fd_ = streams.input;
    } else {
      fd_ = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
      owned_ = fd_ >= 0;
    }
  }
  ~InputFile() {
    if (owned_) ::close(fd_);
  }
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

BatchLine only(BatchLineKind kind) { return {kind, 0, {}}; }

// The last line of numbered lines that stop short: the piece that holds it
// fails, so that the recipes fail even where a pipe hides the status of
// --number-lines.
void writeNumberedStop(OutputBuffer& out) {
  out.append(NumberedStopLine);
  out.append('\n');
}

std::unique_ptr<BatchRecords> recordsFor(const BatchOptions& options) {
  return options.format == BatchFormat::Jsonl ? makeJsonlBatchRecords(options.schedule)
                                              : makeCsvBatchRecords(options.schedule);
}

}  // namespace

ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams) {
  return runBatch(options, streams).status;
}

BatchRun::BatchRun(const BatchOptions& options)
    : input_(options),
      numberLines_(options.lines == BatchLines::NumberLines),
      records_(recordsFor(options)),
      // The totals alone are worked out a few loans at a time.
      queue_(std::make_unique<BatchQueue>(*records_, !options.schedule)) {}

BatchRun::~BatchRun() = default;

std::int64_t BatchRun::failedLines() const { return queue_->failedLines(); }

void BatchRun::writeNumbered(OutputBuffer& out, const BatchLine& line) {
  std::string& record = out.record();
  if (line.kind == BatchLineKind::Header) {
    record = NumberedHeaderLine;
  } else {
    record = std::to_string(line.number);
    if (line.kind == BatchLineKind::Loan) (record += NumberedLineSeparator) += line.text;
  }
  // The reader takes a CR before the line end for part of it.
  if (record.back() == '\r') record += '\r';
  record += '\n';
}

// The records still waiting written, then `progress`; or a pause first
// where they reached the mark (the next call finds nothing waiting).
BatchProgress BatchRun::afterWaiting(OutputBuffer& out, std::uint64_t pauseAt,
                                     BatchProgress progress) {
  const std::uint64_t before = out.taken();
  queue_->flush(out);
  if (out.failed()) return BatchProgress::Ended;
  return out.taken() != before && out.taken() >= pauseAt ? BatchProgress::Paused : progress;
}

BatchProgress BatchRun::readLines(LineSource& lines, OutputBuffer& out, std::uint64_t pauseAt) {
  for (;;) {
    const BatchLine line = input_.next(lines);
    // The records waiting go out before the batch waits or stops.
    if (line.kind == BatchLineKind::NeedMore) return afterWaiting(out, pauseAt, BatchProgress::NeedMore);
    if (line.kind == BatchLineKind::ReadError || line.kind == BatchLineKind::Refused) {
      queue_->flush(out);
      if (numberLines_) writeNumberedStop(out);
      out.flush();
      return line.kind == BatchLineKind::ReadError ? BatchProgress::ReadError
                                                   : BatchProgress::Refused;
    }
    if (input_.takeHeader()) {
      if (numberLines_) {
        writeNumbered(out, only(BatchLineKind::Header));
        out.endRecord();
      } else {
        records_->header(out);
      }
    }
    if (line.kind == BatchLineKind::End) return afterWaiting(out, pauseAt, BatchProgress::Ended);
    if (line.kind == BatchLineKind::Header) continue;
    if (numberLines_) {
      writeNumbered(out, line);
      out.endRecord();
    } else if (line.kind == BatchLineKind::TooLong) {
      queue_->problem(out, line.number,
                      "is longer than " + std::to_string(MaxBatchLineLength) + " characters");
    } else if (!readLoanFields(splitBatchLine(line.text, unquoted_), typed_, message_)) {
      queue_->problem(out, line.number, message_);
    } else {
      queue_->loan(out, line.number, typed_);
    }
    if (out.failed()) return BatchProgress::Ended;
    if (out.taken() >= pauseAt) return BatchProgress::Paused;
  }
}

BatchOutcome runBatch(const BatchOptions& options, const CommandStreams& streams) {
  const InputFile input(options, streams);
  if (input.fd() < 0) {
    const int error = errno;
    if (options.lines == BatchLines::NumberLines) {
      OutputBuffer out(streams.output);
      writeNumberedStop(out);
      out.flush();
    }
    return {reportSystemError(streams, "cannot open " + inputName(options), error), 0, false};
  }

  BatchRun run(options);
  LineSource lines(input.fd(), LineSource::DefaultBufferSize, run.maxLineLength());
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
  if (finishOutput(out, streams, ExitStatus::Written) != ExitStatus::Written)
    return {ExitStatus::Failed, failedLines, false};
  if (failedLines > 0) {
    reportMessage(streams, std::to_string(failedLines) + (failedLines == 1 ? " line" : " lines") +
                               " failed; the records say why");
    return {ExitStatus::Failed, failedLines};
  }
  return {ExitStatus::Written, 0};
}

}  // namespace qv
