#pragma once
// A picture of the text screen as SVG: the border as a frame, one cell of
// 9 x 16 pixels per character, the glyphs of code page 437 in a monospace font.
#include <string>
#include <string_view>

#include "screen/TextScreen.h"

namespace qv::shots {

struct SvgOptions {
  std::string_view title;    // the picture's <title>, for screen readers
  bool cursorShown = false;  // draws the cursor as the PC did: a bar under the cell
};

std::string svgPicture(const TextScreen& screen, const SvgOptions& options);

}  // namespace qv::shots
