#pragma once
// Lays texts out on a scratch screen by the screen's own rules (the line-fit
// rule, wrapping at column 80, tabs) and hands the rows out as lines, so that
// the text format shows exactly the lines the screens would.
#include <string>
#include <string_view>

#include "screen/TextScreen.h"

namespace qv {

class ScreenLines {
 public:
  ScreenLines();

  void print(std::string_view text);
  void tabTo(int column);
  void endLine();

  // Appends the rows printed so far, each without its trailing blanks and
  // ended by "\n", and starts again on an empty screen.
  void takeLines(std::string& out);

 private:
  TextScreen screen_;
};

}  // namespace qv
