#pragma once
// The three colour numbers the calculator sets, and the PC cell attribute byte.
#include <cstdint>

namespace qv {

struct TextAttribute {
  std::uint8_t foreground = 7;  // 0-15, or 16-31 for (value - 16) blinking
  std::uint8_t background = 0;  // 0-15, shown modulo 8
  std::uint8_t border = 0;      // 0-15
  friend bool operator==(const TextAttribute&, const TextAttribute&) = default;
};

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
constexpr std::uint8_t cellAttributeOf(TextAttribute colors) {
  const unsigned blink = colors.foreground >= 16 ? 0x80u : 0u;
  return static_cast<std::uint8_t>(blink | ((colors.background % 8u) << 4) |
                                   (colors.foreground % 16u));
}

constexpr std::uint8_t foregroundOf(std::uint8_t cellAttribute) { return cellAttribute & 0x0F; }
constexpr std::uint8_t backgroundOf(std::uint8_t cellAttribute) {
  return (cellAttribute >> 4) & 0x07;
}
constexpr bool blinksIn(std::uint8_t cellAttribute) { return (cellAttribute & 0x80) != 0; }

}  // namespace qv
