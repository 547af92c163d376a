#include <gtest/gtest.h>

#include <string>

#include "terminal/CodePage437.h"

namespace qv::testing {
namespace {

struct GlyphRow {
  int code;
  char32_t codePoint;
};

TEST(CodePage437Test, GlyphsOfSampleCodes) {
  // The samples include the codes below 32 and 127, which are pictures here rather than controls,
  // and both blanks: 0 is an ordinary space, 255 a no-break space.
  const GlyphRow rows[] = {
      {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {7, U'\u2022'},   {8, U'\u25D8'},
      {10, U'\u25D9'},  {13, U'\u266A'},  {24, U'\u2191'},  {27, U'\u2190'},  {31, U'\u25BC'},
      {32, U' '},       {65, U'A'},       {95, U'_'},       {126, U'~'},      {127, U'\u2302'},
      {128, U'\u00C7'}, {130, U'\u00E9'}, {155, U'\u00A2'}, {158, U'\u20A7'}, {159, U'\u0192'},
      {169, U'\u2310'}, {176, U'\u2591'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'},
      {188, U'\u255D'}, {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'},
      {219, U'\u2588'}, {223, U'\u2580'}, {224, U'\u03B1'}, {225, U'\u00DF'}, {230, U'\u00B5'},
      {236, U'\u221E'}, {249, U'\u2219'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const GlyphRow& row : rows) {
    EXPECT_EQ(CodePage437Glyphs[row.code], row.codePoint) << "code " << row.code;
  }
}

TEST(CodePage437Test, Utf8OfSampleCodes) {
  EXPECT_EQ(utf8Glyph('A'), "A");
  EXPECT_EQ(utf8Glyph(0), " ");
  EXPECT_EQ(utf8Glyph(130), "\xc3\xa9");
  EXPECT_EQ(utf8Glyph(201), "\xe2\x95\x94");
  EXPECT_EQ(utf8Glyph(1), "\xe2\x98\xba");
  EXPECT_EQ(utf8Glyph(255), "\xc2\xa0");
}

// Decodes one UTF-8 character, independently of the table's encoder.
char32_t decodeOne(std::string_view bytes) {
  const auto b = [&bytes](std::size_t i) {
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
    // signed.
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
  };
  switch (bytes.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    // E2 95 94 gives 0x2000 | 0x540 | 0x14, which is U+2554, the corner of code 201.
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    // Beyond Unicode's range, so an empty or overlong entry cannot match a glyph by chance.
    default: return 0xFFFFFFFF;
  }
}

TEST(CodePage437Test, EveryCodeEncodesItsGlyphAndMapsBack) {
  // An int counter, since a std::uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const std::string_view bytes = utf8Glyph(c);
    EXPECT_EQ(decodeOne(bytes), CodePage437Glyphs[c]) << "code " << code;
    // Only the ASCII range (and code 0, shown blank) is a single byte.
    EXPECT_EQ(bytes.size() == 1, code == 0 || (code >= 32 && code <= 126)) << "code " << code;
    // The blank of code 0 reads back as the ordinary blank.
    EXPECT_EQ(codeForCodePoint(CodePage437Glyphs[c]), code == 0 ? 32 : code) << "code " << code;
  }
}

TEST(CodePage437Test, CodePointsWithoutACode) {
  EXPECT_EQ(codeForCodePoint(U'\u20AC'), std::nullopt);  // euro sign
  // Code 0 exists but is shown as a space, so U+0000 itself has no code; likewise 127 is U+2302,
  // not U+007F.
  EXPECT_EQ(codeForCodePoint(U'\u0000'), std::nullopt);
  EXPECT_EQ(codeForCodePoint(U'\u0001'), std::nullopt);  // the smiley is code 1, not U+0001
  EXPECT_EQ(codeForCodePoint(U'\u007F'), std::nullopt);
  EXPECT_EQ(codeForCodePoint(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(codeForCodePoint(U'\u00E9'), 130);
}

TEST(CodePage437Test, AsciiStandIns) {
  // Corners and crossings, single or double, all fall back to a plus sign.
  for (int code : {201, 187, 200, 188, 206, 197, 218, 191}) {
    EXPECT_EQ(asciiGlyph(static_cast<std::uint8_t>(code)), '+') << "code " << code;
  }
  for (int code : {205, 196}) EXPECT_EQ(asciiGlyph(static_cast<std::uint8_t>(code)), '-');
  for (int code : {186, 179}) EXPECT_EQ(asciiGlyph(static_cast<std::uint8_t>(code)), '|');
  EXPECT_EQ(asciiGlyph(0), ' ');
  EXPECT_EQ(asciiGlyph(255), ' ');
  EXPECT_EQ(asciiGlyph(130), 'e');
  EXPECT_EQ(asciiGlyph(219), '#');
  for (int code = 32; code <= 126; ++code) {
    EXPECT_EQ(asciiGlyph(static_cast<std::uint8_t>(code)), static_cast<char>(code));
  }
  for (int code = 0; code < 256; ++code) {
    const char stand = asciiGlyph(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(stand >= 32 && stand <= 126) << "code " << code;
  }
}

}  // namespace
}  // namespace qv::testing
