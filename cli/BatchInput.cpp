/*
 * Turns a source's lines into numbered batch lines, passing over blank lines and comments within
 * its loops. The plain reader counts lines from an offset, while the numbered one takes each
 * number from the line itself and insists that the numbers rise. Both raise `headerDue_`, which
 * takeHeader() lowers again, and both leave their reason in `refusal_` before they answer Refused.
 */
#include "cli/BatchInput.h"

#include <charconv>

#include "cli/BatchLine.h"
#include "cli/FieldText.h"

namespace qv {
namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// The longest number a numbered line starts with, and its separator.
constexpr std::size_t NumberedPrefixLength = 16 + 1;
// Keeps every line number within 16 digits, which the prefix length above counts on.
static_assert(MaxLineNumber < 10'000'000'000'000'000);

bool skipped(std::string_view line) {
  const std::string_view content = withoutBlanks(line);
  return content.empty() || content.front() == '#';
}

BatchLine only(BatchLineKind kind, std::int64_t number = 0) { return {kind, number, {}}; }

// What a source's status says when no line comes of it.
BatchLine withoutLine(LineStatus status) {
  switch (status) {
    case LineStatus::NeedMore: return only(BatchLineKind::NeedMore);
    case LineStatus::ReadError: return only(BatchLineKind::ReadError);
    default: return only(BatchLineKind::End);
  }
}

}  // namespace

// A plain piece with an offset starts inside the file, so it neither owes a header nor looks for
// one. `headerPossible_` copies `headerPending_` and so must stay declared after it.
BatchInput::BatchInput(const BatchOptions& options)
    : numbered_(options.lines == BatchLines::Numbered),
      offset_(options.lineOffset),
      headerPending_(!numbered_ && options.lineOffset == 0),
      headerPossible_(headerPending_) {}

// Without the extra room, a loan line of the full length would become too long just by being
// numbered.
std::size_t BatchInput::maxLineLength() const {
  return MaxBatchLineLength + (numbered_ ? NumberedPrefixLength : 0);
}

BatchLine BatchInput::next(LineSource& lines) {
  return numbered_ ? nextNumbered(lines) : nextPlain(lines);
}

BatchLine BatchInput::refuse(std::string why) {
  refusal_ = std::move(why);
  return only(BatchLineKind::Refused);
}

BatchLine BatchInput::nextPlain(LineSource& lines) {
  for (;;) {
    std::string_view line;
    const LineStatus status = lines.next(line);
    // Leaves before `headerPending_` is touched, so a failed first read brings no header and a
    // wait for more input keeps it pending.
    if (status == LineStatus::NeedMore || status == LineStatus::ReadError)
      return withoutLine(status);
    if (headerPending_) {
      headerPending_ = false;
      headerDue_ = true;
    }
    if (status == LineStatus::End) return withoutLine(status);
    const std::int64_t number = offset_ + lines.lineNumber();
    if (number > MaxLineNumber)
      return refuse("line " + std::to_string(lines.lineNumber()) + " would be numbered " +
                    std::to_string(number) + ", past the largest line number (" +
                    std::to_string(MaxLineNumber) + ")");
    if (status == LineStatus::TooLong) {
      // An overlong line uses up the header's place, so field names on a later line are read as a
      // loan.
      headerPossible_ = false;
      return only(BatchLineKind::TooLong, number);
    }
    // A spreadsheet may start its CSV file with the UTF-8 byte order mark.
    if (lines.lineNumber() == 1 && offset_ == 0 && line.starts_with(Utf8ByteOrderMark))
      line.remove_prefix(Utf8ByteOrderMark.size());
    // Comes before the header test, so a header may stand below blank lines and comments.
    if (skipped(line)) continue;
    if (headerPossible_) {
      headerPossible_ = false;
      if (isHeaderLine(splitBatchLine(line, unquoted_))) continue;
    }
    return {BatchLineKind::Loan, number, line};
  }
}

BatchLine BatchInput::nextNumbered(LineSource& lines) {
  for (;;) {
    std::string_view line;
    const LineStatus status = lines.next(line);
    if (status != LineStatus::Line && status != LineStatus::TooLong) return withoutLine(status);
    const auto notNumbered = [&] {
      return refuse("line " + std::to_string(lines.lineNumber()) +
                    " is not as --number-lines writes it (a line number, a tab and the line; "
                    "the numbers rising)");
    };
    if (status == LineStatus::TooLong) return notNumbered();
    // Tested before the number is parsed, which would refuse this line too, but with the wrong
    // reason.
    if (line == NumberedStopLine)
      return refuse("line " + std::to_string(lines.lineNumber()) +
                    " says that --number-lines did not read its input to the end");
    if (lines.lineNumber() == 1 && line == NumberedHeaderLine) {
      headerDue_ = true;
      return only(BatchLineKind::Header);
    }
    std::int64_t number = 0;
    const auto [end, problem] = std::from_chars(line.data(), line.data() + line.size(), number);
    const std::string_view rest(end, static_cast<std::size_t>(line.data() + line.size() - end));
    // "12", a tab and a loan gives 12, while "12x" is refused. As `lastNumber_` starts at 0, zero,
    // negative and repeated numbers are refused too.
    if (problem != std::errc{} || end == line.data() || number <= lastNumber_ ||
        number > MaxLineNumber || (!rest.empty() && rest.front() != NumberedLineSeparator))
      return notNumbered();
    lastNumber_ = number;
    // "12" alone marks a line that was too long, but "12" and a tab is an empty line, skipped
    // below.
    if (rest.empty()) return only(BatchLineKind::TooLong, number);
    const std::string_view text = rest.substr(1);
    // A short number leaves room for more text: after "7" and a tab, the source lets through up to
    // 15 characters above the limit.
    if (text.size() > MaxBatchLineLength) return only(BatchLineKind::TooLong, number);
    if (!skipped(text)) return {BatchLineKind::Loan, number, text};
  }
}

}  // namespace qv
