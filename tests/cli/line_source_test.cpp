// The batch input's lines, read through a fixed buffer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/LineSource.h"
#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// Checks that a source splits its input into the same lines however the bytes arrive. One helper
// reads the input from an in-memory file through a buffer of a chosen size, the other pushes it in
// pieces, and both list status, text and line number until the end is reported. The file's list is
// first checked against literal expectations, then serves as the reference for the fed one. A last
// test covers a descriptor whose read fails.
struct Seen {
  LineStatus status;
  std::string text;
  std::int64_t number;
};

std::vector<Seen> readAll(const std::string& input, std::size_t bufferSize) {
  MemoryFile file;
  file.write(input);
  LineSource source(file.fd(), bufferSize);
  std::vector<Seen> seen;
  for (;;) {
    std::string_view line;
    const LineStatus status = source.next(line);
    if (status == LineStatus::End) return seen;
    // The text is copied because a string_view owns no characters and the source is used again; an
    // overlong line is listed with empty text.
    seen.push_back(
        {status, status == LineStatus::Line ? std::string(line) : "", source.lineNumber()});
  }
}

TEST(LineSource, SplitsLinesWhateverTheBufferSize) {
  const std::string input = "10000,10,12\r\n\n# note\nlast line without an end";
  // With a buffer of 1, every line that has text is longer than the buffer and must still come out
  // whole.
  for (std::size_t size : {std::size_t{1}, std::size_t{5000}, std::size_t{1} << 16}) {
    const auto seen = readAll(input, size);
    ASSERT_EQ(seen.size(), 4u) << size;
    EXPECT_EQ(seen[0].text, "10000,10,12");  // a spreadsheet's CR goes
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[2].text, "# note");
    EXPECT_EQ(seen[3].text, "last line without an end");
    EXPECT_EQ(seen[3].number, 4);
  }
}

TEST(LineSource, ReportsAnOverlongLineAndGoesOn) {
  const std::string huge(3 * MaxBatchLineLength + 7, '1');
  const std::string longest(MaxBatchLineLength, '2');
  // The longest allowed line ends in CR LF, so the CR must not count towards its length. The
  // second overlong line has no line end: the end of input has to finish it.
  const auto seen = readAll("a\n" + huge + "\n" + longest + "\r\nb\n" + huge, 5000);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "a");
  EXPECT_EQ(seen[1].status, LineStatus::TooLong);
  EXPECT_EQ(seen[1].number, 2);
  EXPECT_EQ(seen[2].status, LineStatus::Line);
  EXPECT_EQ(seen[2].text, longest);
  EXPECT_EQ(seen[3].text, "b");
  EXPECT_EQ(seen[4].status, LineStatus::TooLong);
  // An overlong line counts as one line, however many buffers it fills, so the last is number 5.
  EXPECT_EQ(seen[4].number, 5);
}

// The same input fed in pieces of `piece` bytes, the end told at the end.
std::vector<Seen> feedAll(const std::string& input, std::size_t piece) {
  LineSource source = LineSource::fed();
  std::vector<Seen> seen;
  std::size_t given = 0;
  for (;;) {
    std::string_view line;
    const LineStatus status = source.next(line);
    if (status == LineStatus::End) return seen;
    if (status != LineStatus::NeedMore) {
      seen.push_back(
          {status, status == LineStatus::Line ? std::string(line) : "", source.lineNumber()});
      continue;
    }
    // Only after endInput can a last line without a line end come out, so the loop goes on asking
    // until End.
    if (given == input.size()) {
      source.endInput();
      continue;
    }
    const std::span<char> room = source.room();
    EXPECT_GT(room.size(), MaxBatchLineLength);
    // Pieces of 7 give the first input, 45 characters, as six sevens and a 3; a piece of 1 << 20
    // is cut to the room or to what is left.
    const std::size_t count = std::min({piece, room.size(), input.size() - given});
    std::copy_n(input.data() + given, count, room.data());
    source.add(count);
    given += count;
  }
}

TEST(LineSource, FedInAnyPiecesGivesTheLinesOfTheFile) {
  const std::string huge(3 * MaxBatchLineLength + 7, '1');
  const std::string longest(MaxBatchLineLength, '2');
  // The limit is tried from both sides: exactly the longest line, also with a CR that no LF
  // follows, and one character more.
  const std::string inputs[] = {
      "10000,10,12\r\n\n# note\nlast line without an end",
      "a\n" + huge + "\n" + longest + "\r\nb\n" + huge,
      longest + "\r",
      longest + "1\r\n" + longest + "\r\n\r\n",
      huge,
      "",
      "\n\n",
  };
  for (const std::string& input : inputs) {
    const auto fromFile = readAll(input, 1 << 16);
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4097},
                              std::size_t{1} << 20}) {
      const auto fed = feedAll(input, piece);
      // Stops here on a different count, since the loop below indexes both lists by the same i.
      ASSERT_EQ(fed.size(), fromFile.size()) << piece << ": " << input.substr(0, 30);
      for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_EQ(fed[i].status, fromFile[i].status) << piece << " line " << i;
        EXPECT_EQ(fed[i].text, fromFile[i].text) << piece << " line " << i;
        EXPECT_EQ(fed[i].number, fromFile[i].number) << piece << " line " << i;
      }
    }
  }
}

TEST(LineSource, ReportsAReadError) {
  // A directory opens but cannot be read.
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineSource source(fd);
  std::string_view line;
  EXPECT_EQ(source.next(line), LineStatus::ReadError);
  EXPECT_EQ(source.error(), EISDIR);
  ::close(fd);
}

}  // namespace
}  // namespace qv::testing
