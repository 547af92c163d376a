#pragma once
// The break request: global state because the SIGINT handler sets it (the
// real terminal's other signal flags are in terminal/TerminalSignals.cpp).
// Lock-free, so setting it from SIGINT is async-signal-safe.
#include <atomic>

namespace qv {

class BreakFlag {
 public:
  static void raise() noexcept { flag().store(true, std::memory_order_relaxed); }
  static bool isRaised() noexcept { return flag().load(std::memory_order_relaxed); }
  // Clears the flag and tells whether it was set.
  static bool take() noexcept { return flag().exchange(false, std::memory_order_relaxed); }

 private:
  static std::atomic<bool>& flag() noexcept {
    static std::atomic<bool> requested{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    return requested;
  }
};

}  // namespace qv
