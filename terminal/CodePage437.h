#pragma once
// Code page 437: the glyph of every code as Unicode, ASCII stand-ins for
// terminals without UTF-8, and the way back from a typed character.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/CodePage437Glyphs.h"

namespace qv {

// The glyph of `code` encoded as UTF-8.
std::string_view utf8Glyph(std::uint8_t code);
// A printable ASCII stand-in for `code` (box lines become + - |).
char asciiGlyph(std::uint8_t code);
// The code whose glyph is `codePoint`, if there is one.
std::optional<std::uint8_t> codeForCodePoint(char32_t codePoint);

}  // namespace qv
