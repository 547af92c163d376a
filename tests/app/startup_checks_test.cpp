// The checks before the start, as a table of host facts.
#include <gtest/gtest.h>

#include "app/StartupChecks.h"

namespace qv::testing {
namespace {

constexpr std::uint64_t MiB = 1u << 20;

// Text without a leading digit gives 0, which counts as too old below; "10.4" shows that more than
// one digit is read.
TEST(StartupChecks, MajorVersionIsTheLeadingNumberOfTheRelease) {
  const std::pair<const char*, int> cases[] = {{"6.1.0-18-amd64", 6}, {"2.0.40", 2}, {"1.2.13", 1},
                                               {"10.4", 10},          {"", 0},       {"x3", 0}};
  for (const auto& [release, major] : cases) EXPECT_EQ(osMajorVersion(release), major) << release;
}

TEST(StartupChecks, RefusesAnOldSystemOrTooLittleMemory) {
  struct Case {
    const char* name;
    StartupFacts facts;
    std::optional<std::string_view> refusal;
  };
  // The facts are release, address space limit (nullopt for none) and space in use. What is left
  // must reach MemoryNeedBytes: exactly that much passes, one byte less is refused. In the last
  // row the limit is below the use, where a plain unsigned subtraction would wrap to a huge
  // remainder and pass.
  const Case cases[] = {
      {"today's system, no limit", {"6.1.0", std::nullopt, 20 * MiB}, std::nullopt},
      {"version 1", {"1.2.13", std::nullopt, 0}, RequiresDosMessage},
      {"no version at all", {"", std::nullopt, 0}, RequiresDosMessage},
      {"the old system is reported first", {"1.0", 1 * MiB, 1 * MiB}, RequiresDosMessage},
      {"just enough left", {"6.1", 20 * MiB + MemoryNeedBytes, 20 * MiB}, std::nullopt},
      {"one byte short", {"6.1", 20 * MiB + MemoryNeedBytes - 1, 20 * MiB}, TooBigMessage},
      {"limit below what is in use", {"6.1", 10 * MiB, 20 * MiB}, TooBigMessage},
  };
  for (const Case& c : cases) EXPECT_EQ(startupRefusal(c.facts), c.refusal) << c.name;
}

// Reads the real host, so it asserts only loose bounds and leaves startupRefusal out: a tight
// memory limit on the test machine does not fail it.
TEST(StartupChecks, ThisHostPasses) {
  const StartupFacts facts = readStartupFacts();
  EXPECT_GE(osMajorVersion(facts.osRelease), 2);
  EXPECT_GT(facts.addressSpaceInUse, 0u);
}

}  // namespace
}  // namespace qv::testing
