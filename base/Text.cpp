/*
 * Orders and builds texts of 8-bit codes; the builders check their arguments first, so a bad one
 * throws with the caller's location.
 */
#include "base/Text.h"

#include <algorithm>

namespace qv {

TextOrder compareTexts(const Text& left, const Text& right) {
  const std::size_t shorter = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < shorter; ++i) {
    // Compared through codeAt because a signed char would put code 200 before code 65.
    if (codeAt(left, i) != codeAt(right, i))
      return codeAt(left, i) < codeAt(right, i) ? TextOrder::Less : TextOrder::Greater;
  }
  if (left.size() == right.size()) return TextOrder::Equal;
  return left.size() < right.size() ? TextOrder::Less : TextOrder::Greater;
}

Text charText(std::int16_t code, LocationNumber at) {
  if (code < 0 || code > 255) raiseRuntimeError(ErrorNumber::IllegalFunctionCall, at);
  return Text(1, static_cast<char>(code));
}

Text repeatChar(std::int16_t count, std::int16_t code, LocationNumber at) {
  // A count of 0 gives an empty text; the largest std::int16_t equals MaxTextLength, so no length
  // check is needed.
  if (count < 0 || code < 0 || code > 255) raiseRuntimeError(ErrorNumber::IllegalFunctionCall, at);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

Text joinTexts(const Text& left, const Text& right, LocationNumber at) {
  if (left.size() + right.size() > static_cast<std::size_t>(MaxTextLength))
    raiseRuntimeError(ErrorNumber::TextTooLong, at);
  return left + right;
}

}  // namespace qv
