#pragma once
// The blanks around a number in an argument or a field of a batch line:
// what may stand before and after it, and what a blank line holds. A line
// end is a blank too, so a spreadsheet's CR before a comma or at the end of
// a line is one.
#include <string_view>

namespace qv {

constexpr std::string_view FieldBlanks = " \t\r\n";

// Where the first character other than a blank is at or after `from`; the
// text's size when there is none.
constexpr std::size_t firstNonBlank(std::string_view text, std::size_t from = 0) {
  const std::size_t found = text.find_first_not_of(FieldBlanks, from);
  return found == std::string_view::npos ? text.size() : found;
}

constexpr std::string_view withoutBlanks(std::string_view text) {
  text.remove_prefix(firstNonBlank(text));
  const std::size_t last = text.find_last_not_of(FieldBlanks);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace qv
