#pragma once
// An extended value's bits as text, "3fff:8000000000000000" (the sign and
// exponent, then the significand), for tests that compare values bit for
// bit: -0 differs from +0 there, and a not-a-number from another one.
#include <cstdio>
#include <string>

namespace qv::testing {

template <typename T>
std::string extendedBits(T x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.signAndExponent(),
                static_cast<unsigned long long>(x.significand()));
  return text;
}

}  // namespace qv::testing
