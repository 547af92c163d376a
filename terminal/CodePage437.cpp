#include "terminal/CodePage437.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qv {
namespace {

constexpr const std::array<char32_t, 256>& Glyphs = CodePage437Glyphs;

// Stand-ins for a terminal that cannot show the glyphs: box lines become
// + - |, accented letters their base letter, blocks #, the rest '?'.
constexpr std::string_view AsciiRows[16] = {
    " ??????*?o?????*",   // 0x00
    "><|!?\?-|^v><L-^v",  // 0x10
    " !\"#$%&'()*+,-./",  // 0x20
    "0123456789:;<=>?",   // 0x30
    "@ABCDEFGHIJKLMNO",   // 0x40
    "PQRSTUVWXYZ[\\]^_",  // 0x50
    "`abcdefghijklmno",   // 0x60
    "pqrstuvwxyz{|}~?",   // 0x70, 127 is the house
    "CueaaaaceeeiiiAA",   // 0x80
    "EaAooouuyOUcLYPf",   // 0x90
    "aiounNao?--?\?!<>",  // 0xA0
    "###|++++++|+++++",   // 0xB0
    "++++-++++++++-++",   // 0xC0
    "+++++++++++#####",   // 0xD0
    "aBGpSsutFTOd?fen",   // 0xE0
    "=+><?\?/~o..?n2# ",  // 0xF0
};

constexpr bool asciiRowsComplete() {
  for (std::string_view row : AsciiRows) {
    if (row.size() != 16) return false;
  }
  return true;
}
static_assert(asciiRowsComplete());

struct Utf8Bytes {
  char bytes[4] = {};
  std::uint8_t length = 0;
};

constexpr Utf8Bytes encodeUtf8(char32_t c) {
  Utf8Bytes out;
  auto put = [&out](unsigned value) { out.bytes[out.length++] = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

constexpr std::array<Utf8Bytes, 256> Utf8Glyphs = [] {
  std::array<Utf8Bytes, 256> table{};
  for (std::size_t code = 0; code < table.size(); ++code) table[code] = encodeUtf8(Glyphs[code]);
  return table;
}();

// The way back, sorted by code point. Code 0 shares its blank with code 32 and
// is left out, so a typed blank is 32.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 255> ByCodePoint = [] {
  std::array<std::pair<char32_t, std::uint8_t>, 255> table{};
  for (std::size_t code = 1; code < 256; ++code) {
    table[code - 1] = {Glyphs[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(table.begin(), table.end());
  return table;
}();

constexpr bool codePointsUnique() {
  for (std::size_t i = 1; i < ByCodePoint.size(); ++i) {
    if (ByCodePoint[i - 1].first == ByCodePoint[i].first) return false;
  }
  return true;
}
static_assert(codePointsUnique());

}  // namespace

std::string_view utf8Glyph(std::uint8_t code) {
  const Utf8Bytes& glyph = Utf8Glyphs[code];
  return {glyph.bytes, glyph.length};
}

char asciiGlyph(std::uint8_t code) { return AsciiRows[code / 16][code % 16]; }

std::optional<std::uint8_t> codeForCodePoint(char32_t codePoint) {
  const auto* found = std::lower_bound(
      ByCodePoint.begin(), ByCodePoint.end(), codePoint,
      [](const std::pair<char32_t, std::uint8_t>& entry, char32_t c) { return entry.first < c; });
  if (found == ByCodePoint.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

}  // namespace qv
