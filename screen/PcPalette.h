#pragma once
// The 16 colours of the PC text palette as 24-bit RGB (0xRRGGBB), by colour
// number: for every front end that paints the cells itself (the
// screenshots, the web page).
#include <array>
#include <cstdint>

#include "screen/TextAttribute.h"

namespace qv {

// clang-format off
inline constexpr std::array<std::uint32_t, 16> PcPaletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

constexpr std::uint32_t rgbOf(PcColor color) {
  return PcPaletteRgb[static_cast<std::size_t>(color)];
}

}  // namespace qv
