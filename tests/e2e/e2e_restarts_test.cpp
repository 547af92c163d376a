// A thousand starts over in one run of the real program: memory and stack
// stay where they were after the first loan.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/e2e/ProgramSession.h"

namespace qv::e2e {
namespace {

// A field of /proc/<pid>/status in KiB, such as VmRSS or VmStk.
long statusKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

TEST(RestartsTest, AThousandStartsOverKeepMemoryAndStackFlat) {
  SessionOptions options = programOptions();
  // Under AddressSanitizer freed memory waits in a quarantine, which would
  // read as growth; without one the sanitized program is measured as is.
  options.environment.push_back(
      "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  PtySession session(options);
  ASSERT_TRUE(session.waitUntil([&] { return showsTitle(session); }));
  session.send(" ");
  long rssAfterFirst = 0, stackAfterFirst = 0;
  for (int round = 0; round <= 1000; ++round) {
    // Two amounts in turn, so that each round's payment screen differs.
    const std::string amount = round % 2 ? "2000" : "1000";
    session.send(amount + "\r5\r12\r");
    const std::string summary = " $    " + amount + " FOR 12 MONTHS AT 5 PERCENT";
    ASSERT_TRUE(session.waitUntil([&] {
      return session.text(1, 1, static_cast<int>(summary.size())) == summary &&
             session.text(13, 1, 2) == "? ";
    })) << "round "
        << round << ": |" << session.rowText(1) << "|";
    if (round == 0) {
      rssAfterFirst = statusKiB(session.pid(), "VmRSS");
      stackAfterFirst = statusKiB(session.pid(), "VmStk");
    }
    if (round < 1000) session.send("3\rR ");
  }
  const long rssAtEnd = statusKiB(session.pid(), "VmRSS");
  const long stackAtEnd = statusKiB(session.pid(), "VmStk");
  EXPECT_LT(rssAtEnd - rssAfterFirst, 512) << rssAfterFirst << " KiB -> " << rssAtEnd << " KiB";
  EXPECT_LE(stackAtEnd, stackAfterFirst + 8) << stackAfterFirst << " KiB -> " << stackAtEnd;
  session.send("4\r");
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), "exit status 0");
}

}  // namespace
}  // namespace qv::e2e
