/*
 * Gathers the host's release text and this process's address space figures, then judges them in a
 * separate step. A fact that cannot be read keeps its default, and the two checks treat such
 * defaults differently.
 */
#include "app/StartupChecks.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

namespace qv {

int osMajorVersion(std::string_view release) {
  int major = 0;
  for (char c : release) {
    if (c < '0' || c > '9') break;
    major = major * 10 + (c - '0');
    // The largest value reached is 10,000,009, which fits an int.
    if (major > 1'000'000) break;  // no release is that high; stop before overflow
  }
  return major;
}

std::optional<std::string_view> startupRefusal(const StartupFacts& facts) {
  if (osMajorVersion(facts.osRelease) < 2) return RequiresDosMessage;
  if (facts.addressSpaceLimit) {
    const std::uint64_t limit = *facts.addressSpaceLimit;
    // Unsigned subtraction would wrap to a huge free size if more were in use than the limit.
    const std::uint64_t free =
        limit > facts.addressSpaceInUse ? limit - facts.addressSpaceInUse : 0;
    if (free < MemoryNeedBytes) return TooBigMessage;
  }
  return std::nullopt;
}

StartupFacts readStartupFacts() {
  StartupFacts facts;
  utsname host{};
  // On failure the release stays empty, which reads as version 0 and is refused.
  if (uname(&host) == 0) facts.osRelease = host.release;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    facts.addressSpaceLimit = static_cast<std::uint64_t>(limit.rlim_cur);
  // The first field of statm is the size of the address space in pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  // If this fails, the use stays 0 and the whole limit counts as free.
  if (statm >> pages)
    facts.addressSpaceInUse = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return facts;
}

}  // namespace qv
