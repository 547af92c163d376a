// The batch input's lines, read through a fixed buffer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "cli/LineSource.h"
#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// One result of next(), with the text copied so that it does not depend on the view the source
// handed out.
struct Seen {
  LineStatus status;
  std::string text;
  std::int64_t number;
};

// Collects results until End, which is not recorded itself. A line that was not delivered whole
// gets an empty text, but still its number.
std::vector<Seen> readAll(const std::string& input, std::size_t bufferSize) {
  MemoryFile file;
  file.write(input);
  LineSource source(file.fd(), bufferSize);
  std::vector<Seen> seen;
  for (;;) {
    std::string_view line;
    const LineStatus status = source.next(line);
    if (status == LineStatus::End) return seen;
    seen.push_back(
        {status, status == LineStatus::Line ? std::string(line) : "", source.lineNumber()});
  }
}

TEST(LineSource, SplitsLinesWhateverTheBufferSize) {
  const std::string input = "10000,10,12\r\n\n# note\nlast line without an end";
  // One byte is less than nearly every line here, while 65536 bytes hold the whole input at once;
  // the results must be the same.
  for (std::size_t size : {std::size_t{1}, std::size_t{5000}, std::size_t{1} << 16}) {
    const auto seen = readAll(input, size);
    ASSERT_EQ(seen.size(), 4u) << size;
    EXPECT_EQ(seen[0].text, "10000,10,12");  // a spreadsheet's CR goes
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[2].text, "# note");
    EXPECT_EQ(seen[3].text, "last line without an end");
    // Blank lines and comments count too, so a number matches the line in the user's file.
    EXPECT_EQ(seen[3].number, 4);
  }
}

TEST(LineSource, ReportsAnOverlongLineAndGoesOn) {
  // One text is far over the limit and the other exactly at it. The second is followed by a CR
  // below, which must not count towards the length.
  const std::string huge(3 * MaxBatchLineLength + 7, '1');
  const std::string longest(MaxBatchLineLength, '2');
  const auto seen = readAll("a\n" + huge + "\n" + longest + "\r\nb\n" + huge, 5000);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "a");
  EXPECT_EQ(seen[1].status, LineStatus::TooLong);
  EXPECT_EQ(seen[1].number, 2);
  EXPECT_EQ(seen[2].status, LineStatus::Line);
  EXPECT_EQ(seen[2].text, longest);
  EXPECT_EQ(seen[3].text, "b");
  // The last overlong line has no line break, so the end of the input must report it as well. Each
  // overlong line counts once, which makes this one number 5.
  EXPECT_EQ(seen[4].status, LineStatus::TooLong);
  EXPECT_EQ(seen[4].number, 5);
}

TEST(LineSource, ReportsAReadError) {
  // A directory opens but cannot be read.
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineSource source(fd);
  std::string_view line;
  EXPECT_EQ(source.next(line), LineStatus::ReadError);
  // The source must keep the errno of the failed read: EISDIR on Linux for a directory.
  EXPECT_EQ(source.error(), EISDIR);
  ::close(fd);
}

}  // namespace
}  // namespace qv::testing
