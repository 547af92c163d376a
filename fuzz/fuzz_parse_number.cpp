// The number reader on arbitrary lines: it never fails, and what it returns
// stays inside what the two forms can give.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "calculator/NumericInput.h"
#include "fuzz/FuzzCheck.h"

namespace {

bool radixFormFollows(const qv::InputLine& line, int from) {
  while (from < line.length && (line.characters[from] == ' ' || line.characters[from] == '\t' ||
                                line.characters[from] == '\n'))
    ++from;
  return from < line.length && line.characters[from] == '&';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::InputLine line;
  line.length = static_cast<int>(std::min<std::size_t>(size, qv::MaxInputLength));
  std::copy(data, data + line.length, line.characters.begin());

  // Read the line as a list, the way a further call would, until nothing moves.
  for (;;) {
    const int start = line.readPosition;
    const bool radix = radixFormFollows(line, start);
    const qv::Extended value = qv::parseNumber(line);

    qv::require(line.readPosition >= start && line.readPosition <= line.length,
                "the read position moves forward within the line");
    qv::require(isFinite(value), "the value is finite");
    qv::require(!(value == 0 && signBit(value)), "zero has no sign");
    if (radix) {
      qv::require(value == floorExtended(value) && value >= -32768 && value <= 32767,
                  "the radix form gives a 16-bit whole number");
    } else if (value != 0) {
      const qv::Extended magnitude = absoluteValue(value);
      qv::require(magnitude >= 1E-306L && magnitude < 1E324L,
                  "the decimal form stays within 1E-306 and 1E324");
    }
    if (line.readPosition == start) break;
  }
  return 0;
}
