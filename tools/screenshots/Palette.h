#pragma once
// The 16 colours of the PC text palette as SVG colour texts ("#0000AA"),
// indexed by the colour number 0-15.
#include <array>
#include <string_view>

#include "screen/PcPalette.h"

namespace qv::shots {

struct ColorText {
  char text[7] = {};
};

constexpr std::array<ColorText, 16> PaletteColors = [] {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::array<ColorText, 16> texts{};
  for (std::size_t n = 0; n < texts.size(); ++n) {
    texts[n].text[0] = '#';
    for (int digit = 0; digit < 6; ++digit)
      texts[n].text[1 + digit] = Digits[(PcPaletteRgb[n] >> (20 - 4 * digit)) & 0xF];
  }
  return texts;
}();

constexpr std::string_view paletteColor(unsigned colorNumber) {
  return {PaletteColors[colorNumber % PaletteColors.size()].text, 7};
}

}  // namespace qv::shots
