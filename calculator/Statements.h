#pragma once
// Small helpers that keep the screens' statements short: every statement that
// computes, stores, compares or prints a number ends with `check`.
#include "calculator/Calculator.h"
#include "numbers/ArithmeticServices.h"
#include "numbers/NumberText.h"
#include "numbers/NumericInput.h"

namespace qv {

constexpr double CentsPerDollar = 100;

// Code page 437 double-line box characters, and the low line of the rules.
namespace BoxCode {
constexpr std::int16_t TopLeft = 201, Horizontal = 205, TopRight = 187;
constexpr std::int16_t Vertical = 186, BottomLeft = 200, BottomRight = 188;
constexpr std::int16_t LowLine = 95;
}  // namespace BoxCode

// One row of a box: `left`, the inner text, `right`.
inline Text boxRow(Session& s, std::int16_t left, const Text& inner, std::int16_t right,
                   LocationNumber at) {
  TextScreen& screen = s.console.screen;
  return joinTexts(screen, joinTexts(screen, charText(screen, left, at), inner, at),
                   charText(screen, right, at), at);
}

inline void check(Session& s, LocationNumber at) {
  checkArithmetic(s.console, s.numbers.faults, at);
}

inline double store(Session& s, Number value) { return storeDouble(s.numbers.faults, value); }

inline void printNumber(Session& s, Number value, LocationNumber at) {
  printNumber(s.console, s.numbers.faults, value, at);
}

inline bool isLess(Session& s, Number a, Number b) {
  return compareNumbers(s.numbers.faults, a, b) == NumberOrder::Less;
}
inline bool isEqual(Session& s, Number a, Number b) {
  return compareNumbers(s.numbers.faults, a, b) == NumberOrder::Equal;
}

inline Number readNumber(Session& s, const Text& prompt) {
  return readNumber(s.console, s.numbers.input, prompt);
}

// Waits until any key comes; the key is dropped.
inline Text waitForAnyKey(Session& s) { return waitForKeyText(s.console); }

}  // namespace qv
