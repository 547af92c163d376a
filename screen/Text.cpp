/*
 * Orders two texts by their first differing code, or by length when one runs out.
 */
#include "screen/Text.h"

#include <algorithm>

namespace qv {

TextOrder compareTexts(const Text& left, const Text& right) {
  const std::size_t shorter = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < shorter; ++i) {
    // Read through codeAt, code 200 sorts after 65 even where char is signed.
    if (codeAt(left, i) != codeAt(right, i))
      return codeAt(left, i) < codeAt(right, i) ? TextOrder::Less : TextOrder::Greater;
  }
  if (left.size() == right.size()) return TextOrder::Equal;
  return left.size() < right.size() ? TextOrder::Less : TextOrder::Greater;
}

}  // namespace qv
