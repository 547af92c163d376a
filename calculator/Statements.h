#pragma once
// Small helpers that keep the screens' statements short: every statement that
// computes, stores, compares or prints a number ends with `check`.
#include "calculator/Calculator.h"
#include "numbers/ArithmeticServices.h"
#include "numbers/NumberText.h"
#include "numbers/NumericInput.h"

namespace qv {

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

// Polls until any key comes; the key is dropped.
inline Text waitForAnyKey(Session& s) {
  Text key;
  while (key.empty()) key = pollKey(s.console);
  return key;
}

}  // namespace qv
