#pragma once
// Small helpers that keep the screens' statements short. A statement that
// prints a number ends with `check`, as the loan's rules end theirs.
#include "calculator/Calculator.h"
#include "calculator/LoanRules.h"
#include "calculator/NumericInput.h"
#include "calculator/PrintNumber.h"

namespace qv {

// Code page 437 double-line box characters, and the low line of the rules.
namespace BoxCode {
constexpr std::int16_t TopLeft = 201, Horizontal = 205, TopRight = 187;
constexpr std::int16_t Vertical = 186, BottomLeft = 200, BottomRight = 188;
constexpr std::int16_t LowLine = 95;
}  // namespace BoxCode

// One row of a box: `left`, the inner text, `right`.
inline Text boxRow(std::int16_t left, const Text& inner, std::int16_t right, LocationNumber at) {
  return joinTexts(joinTexts(charText(left, at), inner, at), charText(right, at), at);
}

inline void check(Session& s, LocationNumber at) { checkArithmetic(s.numbers.faults, at); }

// One number of a print statement, with the session's fault state.
inline void printValue(Session& s, Number value, LocationNumber at) {
  printNumber(s.console, s.numbers.faults, value, at);
}

// The prompt, then a typed number, in the session's one input line.
inline Number inputNumber(Session& s, const Text& prompt) {
  return readNumber(s.console, s.numbers.input, prompt);
}

// The screens' printer of the lines they share with the text form
// (ScreenLayouts.h): on the console, a figure by the print statement and a
// statement ended by its check point.
struct ConsolePrinter {
  Session& s;
  void text(const char* words) { printText(s.console, words); }
  void figure(const Figure& figure) { printValue(s, figure.value, figure.location); }
  void figure(const FigureText& made) { printText(s.console, Text(made.view())); }
  void tabTo(int column) { tabToColumn(s.console.screen, static_cast<std::int16_t>(column)); }
  void endLine() { qv::endLine(s.console.screen); }
  void endStatement(const Figure& figure) { check(s, figure.location); }
};

// Waits until any key comes, and gives it.
inline Text waitForAnyKey(Session& s) { return waitForKeyText(s.console); }

}  // namespace qv
