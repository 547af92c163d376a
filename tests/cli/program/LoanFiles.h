#pragma once
// Batch input files for the tests: many loans, with every kind of line a
// real file has (a header, comments, blank lines, CRLF ends, typos, loans
// the calculator refuses or stops on).
#include <random>
#include <string>

namespace qv::testing {

inline std::string mixedLoanFile(int loans, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string file = "amount,rate,months,payment\n# a comment\n\n";
  const char* const odd[] = {
      "10000,0,12",       // the rate is 0: error 11
      "10000,10,40000",   // months out of range: error 6
      "0.4,10,12",        // the entry screen asks again
      "100000000,10,12",  // too large
      "10000,10,12x",     // a typo
      "10000,10",         // a field missing
      "  # an indented comment",
      "1000,5,-12",        // a negative payment and no rows
      "&H2710,1E1,12",     // the reader's other forms
      "1000,12,12,100\r",  // a spreadsheet's line end, an override
      "1000,1E6,150,0",    // a balance that grows beyond the range
      "\"1000\",10,12",    // quoted fields are not numbers
  };
  for (int i = 0; i < loans; ++i) {
    if (pick(10) == 0) {
      file += odd[pick(sizeof odd / sizeof odd[0])];
    } else {
      file += std::to_string(1 + pick(500000)) + "," + std::to_string(pick(2000) / 100.0) + "," +
              std::to_string(1 + pick(480));
      if (pick(4) == 0) file += "," + std::to_string(pick(500000) / 100.0);
    }
    file += "\n";
  }
  return file;
}

}  // namespace qv::testing
