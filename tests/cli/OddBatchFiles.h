#pragma once
// Batch inputs with every edge that cutting a file into pieces can meet: a
// header after blank or comment lines, blank and comment lines at a cut,
// quoted fields, CR LF, a byte order mark, no final line end, no lines at
// all, lines too long to read, and lines that fail or stop.
#include <string>
#include <vector>

namespace qv::testing {

struct OddBatchFile {
  const char* name;
  std::string text;
};

inline std::vector<OddBatchFile> oddBatchFiles() {
  std::string blockEdge;  // a blank line where a block of 4 lines ends
  for (int i = 0; i < 4; ++i) blockEdge += "10000,10,12\n";
  blockEdge += "\n";
  for (int i = 0; i < 6; ++i) blockEdge += "1000,12," + std::to_string(i + 1) + "\n";
  return {
      {"a blank line after a block", blockEdge},
      {"a header after a comment and a blank line",
       "# loans exported 2026-01-02\n\namount,rate,months\n10000,10,12\n1000,12,12\n10000,5,36\n"},
      {"a header after blank lines", "\n\n \t\nAMOUNT, Rate ,months,payment\n1000,12,12,100\n"},
      {"blank and comment lines around the loans",
       "\n# first\n1000,12,12\n\n  # between\n\n1000,12,24\n#\n\n"},
      {"a comment that looks like a header", "#amount,rate,months\n1000,12,12\n"},
      {"a header later is a line that fails",
       "amount,rate,months\n1000,12,12\namount,rate,months\n1000,12,6\n"},
      {"quoted fields",
       "\"amount\",\"rate\",\"months\"\n\"10000\",\"10\",\"12\"\n\"1,000\",10,12\n"
       "\"10\"\"0\",1,1\n \"1000\" , 12 ,\"12\",\n"},
      {"CR LF line ends", "amount,rate,months\r\n10000,10,12\r\n\r\n1000,12,12,100\r\n# c\r\n"},
      {"a CR left before the line end", "10000,10,12x\r\r\n1000,12,12\r\r\n"},
      {"a byte order mark before the header",
       "\xEF\xBB\xBF"
       "amount,rate,months\n1000,12,12\n"},
      {"a byte order mark on a blank line", "\xEF\xBB\xBF\namount,rate,months\n1000,12,12\n"},
      {"no final line end", "amount,rate,months\n10000,10,12\n1000,12,6"},
      {"an empty file", ""},
      {"one line", "1000,12,12\n"},
      {"only a header", "amount,rate,months\n"},
      {"only comments and blank lines", "# nothing yet\n\n"},
      {"lines too long and one just short enough", "1000,12,12\n" + std::string(5000, '1') + "\n" +
                                                       std::string(4086, ' ') + "1000,12,12\n" +
                                                       std::string(4097, ' ') + "\n1000,12,6"},
      {"a too long first line", std::string(4097, 'x') + "\namount,rate,months\n1000,12,12\n"},
      {"loans that are refused or stop",
       "10000,0,12\n1000,1E6,150,0\n0.4,10,12\n10000,10\n\x1b[2J,1,1\n1000,5,-12\n"},
  };
}

}  // namespace qv::testing
