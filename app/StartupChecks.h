#pragma once
// The checks made before anything is shown: the operating system's version
// and the memory left for the program. Pure functions of the facts, which
// are gathered separately.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

constexpr std::string_view RequiresDosMessage = "Requires DOS #2.XX/3.XX";
constexpr std::string_view TooBigMessage = "Program too big to fit in memory";

// What the program's data needs beyond what is already mapped: the screen,
// the key queue and the text storage, with room to spare.
constexpr std::uint64_t MemoryNeedBytes = 8u << 20;

struct StartupFacts {
  std::string osRelease;                           // as uname() gives it, e.g. "6.1.0-18-amd64"
  std::optional<std::uint64_t> addressSpaceLimit;  // bytes; none when unlimited
  std::uint64_t addressSpaceInUse = 0;             // bytes
};

// The major version at the start of a release text; 0 when it has none.
int osMajorVersion(std::string_view release);

// The message of the first check that fails, or nothing when the program may start.
std::optional<std::string_view> startupRefusal(const StartupFacts& facts);

// The facts of this process and host.
StartupFacts readStartupFacts();

}  // namespace qv
