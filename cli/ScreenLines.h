#pragma once
// Lays texts out on a scratch screen by the screen's own rules (the line-fit
// rule, wrapping at column 80, tabs) and hands the rows out as lines, so that
// the text format shows exactly the lines the screens would. It is the text
// form's printer of the lines it shares with the screens
// (calculator/ScreenLayouts.h).
#include <string>
#include <string_view>

#include "numbers/FigureText.h"
#include "screen/TextScreen.h"

namespace qv {

class ScreenLines {
 public:
  ScreenLines();

  void text(std::string_view words);
  void figure(const FigureText& made) { text(made.view()); }
  void tabTo(int column);
  void endLine();
  // The figures are texts already: nothing is left to check.
  void endStatement(const FigureText&) {}

  // Appends the rows printed so far, each without its trailing blanks and
  // ended by "\n", and starts again on an empty screen.
  void takeLines(std::string& out);

 private:
  TextScreen screen_;
};

}  // namespace qv
