#pragma once
// The PC palette's colour numbers, the three colour numbers in force on the
// screen, and the cell attribute byte made from them.
#include <cstdint>

namespace qv {

// The 16 colours of the PC text palette by their numbers.
// clang-format off
enum class PcColor : std::uint8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};
// clang-format on

// A foreground number 16 above a colour shows that colour blinking.
constexpr int BlinkingOffset = 16;

// The number a colour statement takes for `color`, steady or blinking.
constexpr std::int16_t colorNumber(PcColor color) { return static_cast<std::int16_t>(color); }
constexpr std::int16_t blinkingColorNumber(PcColor color) {
  return static_cast<std::int16_t>(colorNumber(color) + BlinkingOffset);
}

// The colours a colour statement sets and new cells are written in.
struct TextAttribute {
  std::uint8_t foreground = colorNumber(PcColor::LightGray);  // 0-15, or 16-31 blinking
  std::uint8_t background = colorNumber(PcColor::Black);      // 0-15, shown modulo 8
  std::uint8_t border = colorNumber(PcColor::Black);          // 0-15
  friend bool operator==(const TextAttribute&, const TextAttribute&) = default;
};

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
constexpr std::uint8_t cellAttributeOf(TextAttribute colors) {
  const unsigned blink = colors.foreground >= BlinkingOffset ? 0x80u : 0u;
  return static_cast<std::uint8_t>(blink | ((colors.background % 8u) << 4) |
                                   (colors.foreground % 16u));
}

constexpr std::uint8_t foregroundOf(std::uint8_t cellAttribute) { return cellAttribute & 0x0F; }
constexpr std::uint8_t backgroundOf(std::uint8_t cellAttribute) {
  return (cellAttribute >> 4) & 0x07;
}
constexpr bool blinksIn(std::uint8_t cellAttribute) { return (cellAttribute & 0x80) != 0; }

}  // namespace qv
