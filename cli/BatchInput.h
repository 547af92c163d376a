#pragma once
// The lines of a batch input that make records, each with its number in the
// file: a plain input's, with blank and comment lines, the header and a
// byte order mark left out; or those of the numbered form that
// `--number-lines` writes, where each line carries its number, so that a
// piece cut anywhere from it is numbered right without being told where it
// starts.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/LineSource.h"

namespace qv {

// The numbered form's first line, where the records' header is due: only
// the piece that holds it writes the header, even for an empty input. A
// plain run skips it as a comment.
constexpr std::string_view NumberedHeaderLine = "# numbered by quorvandelite batch --number-lines";
// The numbered form's last line when the input could not be read to its
// end (or a line of it numbered): the piece that holds it stops.
constexpr std::string_view NumberedStopLine =
    "# quorvandelite batch --number-lines stopped here: its input was not read to the end";
// A numbered line: the number, a tab and the line as the file holds it
// (without its line end); a line too long to read is its number alone.
constexpr char NumberedLineSeparator = '\t';

enum class BatchLineKind {
  Loan,       // a line to read as a loan
  TooLong,    // a line longer than MaxBatchLineLength
  Header,     // the numbered form's place of the header: no record
  NeedMore,   // a fed source wants more input
  End,        // the whole input is read
  ReadError,  // the source's error() says why
  Refused,    // a line that cannot be numbered: why in refusal()
};

struct BatchLine {
  BatchLineKind kind = BatchLineKind::End;
  std::int64_t number = 0;
  std::string_view text;  // a Loan's, valid until the source is read again
};

class BatchInput {
 public:
  // `options.lines` says which form the input is in (NumberLines reads a
  // plain input).
  explicit BatchInput(const BatchOptions& options);

  // The longest line the source must hand out for this form.
  std::size_t maxLineLength() const;

  BatchLine next(LineSource& lines);
  // True once, when the records' header is due: after the first read of a
  // plain input that did not fail (an input that cannot be read at all gets
  // no output), or at the numbered form's Header line.
  bool takeHeader() {
    const bool due = headerDue_;
    headerDue_ = false;
    return due;
  }
  const std::string& refusal() const { return refusal_; }

 private:
  BatchLine nextPlain(LineSource& lines);
  BatchLine nextNumbered(LineSource& lines);
  BatchLine refuse(std::string why);

  bool numbered_;
  std::int64_t offset_;
  bool headerPending_;
  bool headerDue_ = false;
  bool headerPossible_;
  std::int64_t lastNumber_ = 0;
  std::string unquoted_;
  std::string refusal_;
};

}  // namespace qv
