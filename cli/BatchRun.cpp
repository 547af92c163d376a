/*
 * Turns a batch's lines into records one line at a time, in a loop that can stop after a line and
 * be called again. readLines takes each line from input_ and hands loans and problems to queue_,
 * or writes the line itself behind its number when lines are being numbered. The queue may still
 * hold records, so it is flushed before the run waits, stops or ends. What must last from one call
 * to the next is kept in the object.
 */
#include "cli/BatchRun.h"

#include "cli/BatchLine.h"
#include "cli/BatchQueue.h"

namespace qv {
namespace {

std::unique_ptr<BatchRecords> recordsFor(const BatchOptions& options) {
  return options.format == BatchFormat::Jsonl ? makeJsonlBatchRecords(options.schedule)
                                              : makeCsvBatchRecords(options.schedule);
}

}  // namespace

void writeNumberedStop(OutputBuffer& out) {
  out.append(NumberedStopLine);
  out.append('\n');
}

// records_ must be declared before queue_ in the class: the queue is built on *records_ and is
// destroyed first.
BatchRun::BatchRun(const BatchOptions& options)
    : input_(options),
      numberLines_(options.lines == BatchLines::NumberLines),
      records_(recordsFor(options)),
      // The totals alone are worked out a few loans at a time.
      queue_(std::make_unique<BatchQueue>(*records_, !options.schedule)) {}

// Defined here because the header only declares BatchQueue, and unique_ptr needs the whole type to
// delete it.
BatchRun::~BatchRun() = default;

std::int64_t BatchRun::failedLines() const { return queue_->failedLines(); }

LineSource BatchRun::linesOf(int fd) const {
  return LineSource(fd, LineSource::DefaultBufferSize, input_.maxLineLength());
}

LineSource BatchRun::fedLines() const {
  return LineSource::fed(LineSource::DefaultBufferSize, input_.maxLineLength());
}

void BatchRun::writeNumbered(OutputBuffer& out, const BatchLine& line) {
  std::string& record = out.record();
  record = std::to_string(line.number);
  if (line.kind == BatchLineKind::Loan) (record += NumberedLineSeparator) += line.text;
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
    if (line.kind == BatchLineKind::NeedMore)
      return afterWaiting(out, pauseAt, BatchProgress::NeedMore);
    if (line.kind == BatchLineKind::ReadError || line.kind == BatchLineKind::Refused) {
      queue_->flush(out);
      if (numberLines_) writeNumberedStop(out);
      out.flush();
      return line.kind == BatchLineKind::ReadError ? BatchProgress::ReadError
                                                   : BatchProgress::Refused;
    }
    // Asked before the test for End, so that a header still due is written even when no loan
    // follows.
    if (input_.takeHeader()) {
      if (numberLines_) {
        out.append(NumberedHeaderLine);
        out.append('\n');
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
    // Failure is tested before the mark, or a dead output could be taken for a pause and the run
    // called again.
    if (out.failed()) return BatchProgress::Ended;
    // Tested after a whole line, so output may pass the mark: with a mark of 100, going from 98 to
    // 130 pauses at 130.
    if (out.taken() >= pauseAt) return BatchProgress::Paused;
  }
}

}  // namespace qv
