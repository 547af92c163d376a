// The command line's output buffer: every way of writing lands in order,
// across flushes, and a failed write is kept, not lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/OutputBuffer.h"

namespace qv::testing {
namespace {

// A file that the buffer writes to and the test reads back.
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/quorvandelite-output-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  int fd() const { return fd_; }
  std::string contents() const {
    std::string text;
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd_, chunk, sizeof chunk, at);
      if (got <= 0) return text;
      text.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  int fd_ = -1;
  std::string path_;
};

TEST(OutputBuffer, RecordsAppendsAndRoomKeepTheirOrderAcrossFlushes) {
  ScratchFile file;
  ASSERT_GE(file.fd(), 0);
  std::string expected;
  {
    // A capacity far below the writes: many of them cross a flush.
    OutputBuffer out(file.fd(), 100);
    const std::string longText(3 * OutputBuffer::MaxRoom + 17, 'L');
    for (int i = 0; i < 200; ++i) {
      const std::string n = std::to_string(i);
      out.record().append("record " + n + ";");
      expected += "record " + n + ";";
      if (i % 3 == 0) out.endRecord();  // or left for the next write to take
      out.append("append " + n + ";");
      expected += "append " + n + ";";
      out.append('|');
      expected += '|';
      out.record().append("before room;");
      expected += "before room;";
      char* at = out.room(64);
      const std::string inPlace = "room " + n + ";";
      std::memcpy(at, inPlace.data(), inPlace.size());
      out.commit(at + inPlace.size());
      expected += inPlace;
      if (i % 50 == 0) {
        out.append(longText);
        expected += longText;
      }
    }
    out.record().append("last record");
    expected += "last record";
    ASSERT_TRUE(out.flush());
    EXPECT_TRUE(out.buffered().empty());
  }
  EXPECT_EQ(file.contents(), expected);
}

TEST(OutputBuffer, AFailedWriteIsKeptAndReported) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  OutputBuffer out(full, 100);
  out.append(std::string(150, 'x'));  // past the capacity: written at once
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  out.append("more");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  ::close(full);
}

}  // namespace
}  // namespace qv::testing
