#pragma once
// A failed property stops the fuzzer with the input that broke it.
#include <cstdio>
#include <cstdlib>

namespace qv {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace qv
