// `batch`: one loan a line in, one record per loan (or per month) out, in
// input order, streaming through fixed buffers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/BatchLine.h"
#include "cli/BatchRecords.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"
#include "cli/FieldText.h"
#include "cli/LineSource.h"
#include "screen/EscapedText.h"

namespace qv {
namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Closes only a descriptor it opened itself; the standard input is borrowed and stays open for its
// owner. Copying is barred because two copies would close the same descriptor twice.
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

// One pass over the input: each line is skipped, turned into a problem record or worked out as a
// loan. A bad line is counted and the run goes on; only a failed read or write ends it early.
BatchOutcome runBatch(const BatchOptions& options, const CommandStreams& streams) {
  const InputFile input(options, streams);
  if (input.fd() < 0)
    return {reportSystemError(streams, "cannot open " + inputName(options), errno), 0, false};

  LineSource lines(input.fd());
  OutputBuffer out(streams.output);
  const std::unique_ptr<BatchRecords> records = recordsFor(options);
  LoanFigures loan;
  TypedLoan typed;
  std::string message;
  std::string unquoted;
  // The header waits for the first line: an input that cannot be read at
  // all gets no output.
  bool headerPending = options.lineOffset == 0;
  bool headerPossible = options.lineOffset == 0;
  std::int64_t failedLines = 0;

  for (;;) {
    std::string_view line;
    const LineStatus status = lines.next(line);
    if (status == LineStatus::ReadError) {
      // Records already made go out before the error is reported. While the header is still
      // pending there is nothing to flush.
      if (!headerPending) out.flush();
      return {reportSystemError(streams, "cannot read " + inputName(options), lines.error()),
              failedLines, false};
    }
    // This stands before the test for the end, so an empty input still gets its header.
    if (headerPending) {
      records->header(out);
      headerPending = false;
    }
    if (status == LineStatus::End) break;
    // Numbers refer to the larger file: with an offset of 10000 the shard's first line is reported
    // as 10001.
    const std::int64_t number = options.lineOffset + lines.lineNumber();
    if (status == LineStatus::TooLong) {
      records->problem(out, number,
                       "is longer than " + std::to_string(MaxBatchLineLength) + " characters");
      ++failedLines;
      headerPossible = false;
      out.endRecord();
      continue;
    }
    // A spreadsheet may start its CSV file with the UTF-8 byte order mark.
    if (lines.lineNumber() == 1 && options.lineOffset == 0 && line.starts_with(Utf8ByteOrderMark))
      line.remove_prefix(Utf8ByteOrderMark.size());
    const std::string_view content = withoutBlanks(line);
    // Skipped lines get no record but still count in the numbering, and they leave headerPossible
    // alone, so a header may follow leading comments.
    if (content.empty() || content.front() == '#') continue;
    // Some fields may be views into `unquoted`, which the next split clears, so they are used up
    // within this turn of the loop.
    const BatchFields fields = splitBatchLine(line, unquoted);
    if (headerPossible) {
      // Cleared before the test, so only the first line with content can be a header; the same
      // words further down are read as a loan.
      headerPossible = false;
      if (isHeaderLine(fields)) continue;
    }
    if (!readLoanFields(fields, typed, message)) {
      records->problem(out, number, message);
      ++failedLines;
    } else {
      loan.enter(typed);
      records->loan(out, number, loan);
      // The outcome after the last row: the schedule too may stop.
      if (loan.outcome() != LoanOutcome::Figures) ++failedLines;
    }
    out.endRecord();
    // Stops reading once the output has failed; finishOutput below then settles the status.
    if (out.failed()) break;
  }

  // An output failure is settled before failed lines are, since the closing message sends the user
  // to records that must have been written.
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
