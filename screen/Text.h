#pragma once
// Texts: sequences of 8-bit code page 437 codes with value semantics.
#include <compare>
#include <cstdint>
#include <string>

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

}  // namespace qv
