#pragma once
// A number given as a command-line argument or a batch field. It is read by
// the prompts' own number reader, but more strictly than a typed line: the
// text must hold a number and nothing but blanks after it, so that a typo in
// a script is refused instead of quietly becoming another loan.
#include <string>
#include <string_view>

#include "numbers/Extended.h"

namespace qv {

enum class FieldProblem {
  None,
  Empty,
  TooLong,
  NotANumber,       // no number at its start
  Unreadable,       // a form the prompts read as 0 ("12E", "1E400", 19 digits)
  TextAfterNumber,  // something other than blanks after the number
};

struct FieldReading {
  Extended value = 0;
  FieldProblem problem = FieldProblem::None;
  // For TextAfterNumber: what follows the number, as given.
  std::string_view rest;

  bool ok() const { return problem == FieldProblem::None; }
};

// The text is taken as a typed line would be (at most the line's 255
// characters); only blanks (cli/FieldText.h) may stand around the number,
// and a form that the prompts would quietly read as 0 is refused too.
FieldReading readNumberField(std::string_view text);

// What was wrong, for a message that names the field first:
// `is empty`, `is "12x": "x" follows the number`, ...
std::string describeFieldProblem(std::string_view text, const FieldReading& reading);

}  // namespace qv
