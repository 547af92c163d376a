// `batch`: one loan a line in, one record per loan (or per month) out, in
// input order, streaming through fixed buffers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/BatchLine.h"
#include "cli/BatchRecords.h"
#include "cli/BatchRun.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/FieldText.h"
#include "cli/LineSource.h"
#include "base/EscapedText.h"

namespace qv {
namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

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

std::unique_ptr<BatchRecords> recordsFor(const BatchOptions& options) {
  return options.format == BatchFormat::Jsonl ? makeJsonlBatchRecords(options.schedule)
                                              : makeCsvBatchRecords(options.schedule);
}

}  // namespace

ExitStatus runBatchCommand(const BatchOptions& options, const CommandStreams& streams) {
  return runBatch(options, streams).status;
}

BatchRun::BatchRun(const BatchOptions& options)
    : lineOffset_(options.lineOffset),
      records_(recordsFor(options)),
      headerPending_(options.lineOffset == 0),
      headerPossible_(options.lineOffset == 0) {}

BatchRun::~BatchRun() = default;

BatchProgress BatchRun::readLines(LineSource& lines, OutputBuffer& out, std::uint64_t pauseAt) {
  for (;;) {
    std::string_view line;
    const LineStatus status = lines.next(line);
    if (status == LineStatus::NeedMore) return BatchProgress::NeedMore;
    if (status == LineStatus::ReadError) {
      if (!headerPending_) out.flush();
      return BatchProgress::ReadError;
    }
    if (headerPending_) {
      records_->header(out);
      headerPending_ = false;
    }
    if (status == LineStatus::End) return BatchProgress::Ended;
    const std::int64_t number = lineOffset_ + lines.lineNumber();
    if (status == LineStatus::TooLong) {
      records_->problem(out, number,
                        "is longer than " + std::to_string(MaxBatchLineLength) + " characters");
      ++failedLines_;
      headerPossible_ = false;
      out.endRecord();
      if (out.taken() >= pauseAt) return BatchProgress::Paused;
      continue;
    }
    // A spreadsheet may start its CSV file with the UTF-8 byte order mark.
    if (lines.lineNumber() == 1 && lineOffset_ == 0 && line.starts_with(Utf8ByteOrderMark))
      line.remove_prefix(Utf8ByteOrderMark.size());
    const std::string_view content = withoutBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    const BatchFields fields = splitBatchLine(line, unquoted_);
    if (headerPossible_) {
      headerPossible_ = false;
      if (isHeaderLine(fields)) continue;
    }
    if (!readLoanFields(fields, typed_, message_)) {
      records_->problem(out, number, message_);
      ++failedLines_;
    } else {
      loan_.enter(typed_);
      records_->loan(out, number, loan_);
      // The outcome after the last row: the schedule too may stop.
      if (loan_.outcome() != LoanOutcome::Figures) ++failedLines_;
    }
    out.endRecord();
    if (out.failed()) return BatchProgress::Ended;
    if (out.taken() >= pauseAt) return BatchProgress::Paused;
  }
}

BatchOutcome runBatch(const BatchOptions& options, const CommandStreams& streams) {
  const InputFile input(options, streams);
  if (input.fd() < 0)
    return {reportSystemError(streams, "cannot open " + inputName(options), errno), 0, false};

  LineSource lines(input.fd());
  OutputBuffer out(streams.output);
  BatchRun run(options);
  if (run.readLines(lines, out) == BatchProgress::ReadError)
    return {reportSystemError(streams, "cannot read " + inputName(options), lines.error()),
            run.failedLines(), false};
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
