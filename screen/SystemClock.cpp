/*
 * Reads the system time once, so the calendar fields and the hundredths describe the same instant.
 */
#include "screen/SystemClock.h"

#include <sys/time.h>

#include <ctime>

namespace qv {

LocalTime systemLocalTime() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm parts{};
  localtime_r(&tv.tv_sec, &parts);
  // Microseconds are cut, not rounded: 987654 gives 98.
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec,
                   static_cast<int>(tv.tv_usec / 10000)};
}

}  // namespace qv
