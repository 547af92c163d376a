#include "base/ErrorStopText.h"

#include <cstdint>
#include <string>

namespace qv {
namespace {

// A whole number as the free format writes it: sign position, digits, blank.
Text wholeNumberText(std::int64_t value) {
  Text digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace

Text errorStopText(const RuntimeError& error) {
  return "Error" + wholeNumberText(static_cast<int>(error.number)) +
         " at pgm-ctr:" + wholeNumberText(error.location);
}

}  // namespace qv
