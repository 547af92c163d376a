#pragma once
// Texts: sequences of 8-bit code page 437 codes with value semantics.
#include <compare>
#include <cstdint>
#include <string>

#include "base/RuntimeError.h"

namespace qv {

// A char holds one code page 437 code; read it through `codeAt` to get 0-255.
using Text = std::string;

constexpr int MaxTextLength = 32767;

// The blank, code 32: what a cleared cell holds.
constexpr std::uint8_t Blank = 32;

inline std::uint8_t codeAt(const Text& text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

enum class TextOrder { Less, Equal, Greater };

// Byte-wise comparison of unsigned codes; a prefix is the lesser text.
TextOrder compareTexts(const Text& left, const Text& right);

inline bool textsEqual(const Text& left, const Text& right) {
  return compareTexts(left, right) == TextOrder::Equal;
}

// The builders raise error 5 (a code outside 0-255, a negative count) or
// error 15 (a join beyond MaxTextLength) at `at`.
Text charText(std::int16_t code, LocationNumber at);
Text repeatChar(std::int16_t count, std::int16_t code, LocationNumber at);
Text joinTexts(const Text& left, const Text& right, LocationNumber at);

}  // namespace qv
