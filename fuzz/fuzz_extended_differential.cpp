// The software extended type against the x87 on arbitrary operands: one
// operation a run, chosen by the first byte, its operands from the bytes
// after it (made canonical), and the two results bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzCheck.h"
#include "tests/numbers/ExtendedDifferential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qv::differential::Case c = qv::differential::caseOfBytes(data, size);
  const qv::differential::Outcome soft = qv::differential::softOutcome(c);
  const qv::differential::Outcome hard = qv::differential::hardOutcome(c);
  if (!(soft == hard))
    std::fprintf(stderr, "%s\n", qv::differential::describe(c, soft, hard).c_str());
  qv::require(soft == hard, "the software type gives the x87's bits");
  return 0;
}
