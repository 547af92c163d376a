#include "app/NumberField.h"

#include <algorithm>

#include "numbers/NumberReader.h"

namespace qv {
namespace {

// The blanks of a typed line: what the number reader skips.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t firstNonBlank(std::string_view text, std::size_t from) {
  while (from < text.size() && isBlank(text[from])) ++from;
  return from;
}

}  // namespace

FieldReading readNumberField(std::string_view text) {
  FieldReading reading;
  const std::size_t start = firstNonBlank(text, 0);
  if (start == text.size()) {
    reading.problem = FieldProblem::Empty;
    return reading;
  }
  if (text.size() > static_cast<std::size_t>(MaxInputLength)) {
    reading.problem = FieldProblem::TooLong;
    return reading;
  }

  InputLine line;
  for (char c : text)
    line.characters[static_cast<std::size_t>(line.length++)] = static_cast<std::uint8_t>(c);
  NumberForm form = NumberForm::Missing;
  reading.value = parseNumber(line, form);

  // The reader also steps over one comma after the number, which a field
  // must not have; a comma is never part of a number's form.
  const auto consumed = text.substr(0, static_cast<std::size_t>(line.readPosition));
  const std::size_t numberEnd = std::min(consumed.find(','), consumed.size());
  if (form == NumberForm::Missing) {
    reading.problem = FieldProblem::NotANumber;
  } else if (form == NumberForm::Incomplete) {
    reading.problem = FieldProblem::Unreadable;
  } else if (const std::size_t after = firstNonBlank(text, numberEnd); after != text.size()) {
    reading.problem = FieldProblem::TextAfterNumber;
    reading.rest = text.substr(after);
  }
  return reading;
}

}  // namespace qv

namespace qv {
namespace {

// Printable ASCII as it is, anything else as \xNN, so that the message shows
// exactly what was given.
std::string quoted(std::string_view text) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += Hex[code >> 4];
      out += Hex[code & 15];
    }
  }
  return out + '"';
}

}  // namespace

std::string describeFieldProblem(std::string_view text, const FieldReading& reading) {
  switch (reading.problem) {
    case FieldProblem::None: break;
    case FieldProblem::Empty: return "is empty";
    case FieldProblem::TooLong:
      return "is longer than the " + std::to_string(MaxInputLength) +
             " characters that a typed line holds";
    case FieldProblem::NotANumber: return "is " + quoted(text) + ", which is not a number";
    case FieldProblem::Unreadable:
      return "is " + quoted(text) +
             ", which the number reader cannot take (the prompts would read 0)";
    case FieldProblem::TextAfterNumber:
      return "is " + quoted(text) + ": only blanks may follow the number, not " +
             quoted(reading.rest);
  }
  return {};
}

}  // namespace qv
