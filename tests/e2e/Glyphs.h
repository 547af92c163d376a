#pragma once
// What the end-to-end tests expect a code page 437 code to look like. Kept
// apart from the program's own table on purpose: a test that read the screen
// through the program's table would agree with any mistake in it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::e2e {

// The 256 glyphs in code order; code 0 shows as a blank, 255 is the no-break
// space.
inline constexpr std::u32string_view Cp437Glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(Cp437Glyphs.size() == 256);

// The code a glyph stands for; a blank is 32.
inline std::optional<std::uint8_t> cp437Code(char32_t glyph) {
  for (std::size_t code = 1; code < Cp437Glyphs.size(); ++code) {
    if (Cp437Glyphs[code] == glyph) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

inline std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The UTF-8 text of a run of codes, as the terminal should show it.
inline std::string glyphsOf(std::string_view codes) {
  std::string out;
  for (unsigned char code : codes) out += utf8(Cp437Glyphs[code]);
  return out;
}

// Splits UTF-8 into code points (the tests' own texts are well-formed).
inline std::u32string codePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1   ? lead
                 : length == 2 ? (lead & 0x1F)
                 : length == 3 ? (lead & 0x0F)
                               : (lead & 0x07);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += c;
    i += length;
  }
  return out;
}

}  // namespace qv::e2e
