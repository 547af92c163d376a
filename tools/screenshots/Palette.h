#pragma once
// The 16 colours of the PC text palette as SVG colour texts, indexed by the
// colour number 0-15.
#include <array>
#include <string_view>

namespace qv::shots {

constexpr std::array<std::string_view, 16> PaletteColors = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr std::string_view paletteColor(unsigned colorNumber) {
  return PaletteColors[colorNumber % PaletteColors.size()];
}

}  // namespace qv::shots
