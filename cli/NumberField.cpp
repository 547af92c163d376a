/*
 * Reads a number given as text with the program's number reader, then checks more strictly what
 * surrounds it. readNumberField drops the outer blanks, parses and records at most one problem;
 * describeFieldProblem words that problem as the end of a sentence whose start, such as MONTHS,
 * the caller supplies.
 */
#include "cli/NumberField.h"

#include <algorithm>

#include "base/EscapedText.h"
#include "cli/FieldText.h"
#include "numbers/NumberReader.h"

namespace qv {

FieldReading readNumberField(std::string_view text) {
  FieldReading reading;
  const std::string_view number = withoutBlanks(text);
  if (number.empty()) {
    reading.problem = FieldProblem::Empty;
    return reading;
  }
  // The limit counts the blanks around the number too, but the empty check comes first, so a long
  // run of blanks is reported as empty.
  if (text.size() > static_cast<std::size_t>(MaxInputLength)) {
    reading.problem = FieldProblem::TooLong;
    return reading;
  }

  InputLine line = inputLineOf(number);
  NumberForm form = NumberForm::Missing;
  reading.value = parseNumber(line, form);

  // The reader also steps over one comma after the number, which a field
  // must not have; a comma is never part of a number's form.
  const auto consumed = number.substr(0, static_cast<std::size_t>(line.readPosition));
  // An offset in `text`, not in `number`. With two blanks before "12,5" the reader consumes "12,",
  // whose comma is at 2, so the end is 2 + 2 = 4 and ",5" is left over.
  const auto numberEnd = static_cast<std::size_t>(number.data() - text.data()) +
                         std::min(consumed.find(','), consumed.size());
  const std::size_t rest = firstNonBlank(text, numberEnd);
  // The form is judged before the leftover text, so a field with no number at all is not reported
  // as text after one.
  if (form == NumberForm::Missing) {
    reading.problem = FieldProblem::NotANumber;
  } else if (form == NumberForm::Incomplete) {
    reading.problem = FieldProblem::Unreadable;
  } else if (rest != text.size()) {
    reading.problem = FieldProblem::TextAfterNumber;
    reading.rest = text.substr(rest);
  }
  return reading;
}

std::string describeFieldProblem(std::string_view text, const FieldReading& reading) {
  switch (reading.problem) {
    case FieldProblem::None: break;
    case FieldProblem::Empty: return "is empty";
    case FieldProblem::TooLong:
      return "is longer than the " + std::to_string(MaxInputLength) +
             " characters that a typed line holds";
    case FieldProblem::NotANumber: return "is " + quotedText(text) + ", which is not a number";
    case FieldProblem::Unreadable:
      return "is " + quotedText(text) +
             ", which the number reader cannot take (the prompts would read 0)";
    case FieldProblem::TextAfterNumber:
      return "is " + quotedText(text) + ": only blanks may follow the number, not " +
             quotedText(reading.rest);
  }
  return {};
}

}  // namespace qv
