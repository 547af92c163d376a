#pragma once
// Runs a piece of code that should raise a run-time error, turns the error
// into the error stop on a console of its own as the calculator's flow does,
// and gives back what the stop wrote.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "screen/Console.h"
#include "screen/HeadlessTerminal.h"

namespace qv::testing {

struct StopResult {
  bool ended = false;
  std::optional<RuntimeError> raised;  // the error the code raised, if any
  int row = 0;                         // the row the message went to
  Text message;  // that row without its trailing run of blanks, plus one blank
  bool greyOnBlack = true;
};

// The cursor starts at (2, 10) in white on blue, as after a printed line.
inline StopResult runUntilStop(const std::function<void()>& body) {
  HeadlessTerminal terminal;
  Console console(terminal);
  console.screen.cursorRow = 2;
  console.screen.cursorColumn = 10;
  console.screen.currentColors = {15, 1, 0};
  StopResult result;
  try {
    try {
      body();
    } catch (const RuntimeErrorRaised& raised) {
      result.raised = raised.error;
      stopOnError(console.screen, raised.error);
    }
  } catch (const ProgramEnd&) {
    result.ended = true;
  }
  result.row = console.screen.cursorRow;
  const Text row = rowText(console.screen, result.row);
  const std::size_t last = row.find_last_not_of(' ');
  result.message = last == Text::npos ? Text{} : row.substr(0, last + 1) + " ";
  for (std::size_t column = 1; column <= result.message.size(); ++column) {
    if (console.screen.at(result.row, static_cast<int>(column)).cellAttribute != 0x07)
      result.greyOnBlack = false;
  }
  return result;
}

}  // namespace qv::testing
