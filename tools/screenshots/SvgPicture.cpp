#include "tools/screenshots/SvgPicture.h"

#include <array>
#include <cstdint>

#include "terminal/CodePage437.h"
#include "tools/screenshots/Palette.h"

namespace qv::shots {
namespace {

// The VGA text mode's character box. At this size the advance of DejaVu Sans
// Mono (0.602 em) is the cell width, and box-drawing glyphs reach the cell
// edges and join their neighbours.
constexpr int CellWidth = 9;
constexpr int CellHeight = 16;
constexpr std::string_view FontSize = "14.95";
constexpr int Baseline = 13;  // from the top of the cell
constexpr int FrameWidth = 16;
constexpr int GridWidth = ScreenColumns * CellWidth;
constexpr int GridHeight = ScreenRows * CellHeight;
// The PC's blink: about 1.9 cycles a second, half on, half off.
constexpr std::string_view BlinkPeriod = "0.53s";

// Codes whose glyph draws nothing: only the background shows.
constexpr bool isBlank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

void appendEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

void appendRect(std::string& out, int x, int y, int width, int height, std::string_view fill) {
  out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"";
  out += fill;
  out += "\"/>\n";
}

// The background most cells have: painted once under the whole grid, so that
// only the other runs need rectangles (and a scaled picture shows no seams).
unsigned commonBackground(const TextScreen& screen) {
  std::array<int, 8> counts{};
  for (const ScreenRow& row : screen.cells)
    for (const ScreenCell& cell : row) ++counts[backgroundOf(cell.cellAttribute)];
  unsigned best = 0;
  for (unsigned b = 1; b < counts.size(); ++b)
    if (counts[b] > counts[best]) best = b;
  return best;
}

void appendBackgrounds(std::string& out, const TextScreen& screen) {
  const unsigned common = commonBackground(screen);
  appendRect(out, 0, 0, GridWidth, GridHeight, paletteColor(common));
  for (int r = 1; r <= ScreenRows; ++r) {
    int c = 1;
    while (c <= ScreenColumns) {
      const unsigned background = backgroundOf(screen.at(r, c).cellAttribute);
      int end = c;
      while (end + 1 <= ScreenColumns &&
             backgroundOf(screen.at(r, end + 1).cellAttribute) == background)
        ++end;
      if (background != common)
        appendRect(out, (c - 1) * CellWidth, (r - 1) * CellHeight, (end - c + 1) * CellWidth,
                   CellHeight, paletteColor(background));
      c = end + 1;
    }
  }
}

// One <text> for a word: visible glyphs of one look side by side on one row.
// Each glyph has its own x, so the cells line up whatever the font's advance;
// a renderer that honours only the first x still starts each word in its cell.
struct GlyphRun {
  int row = 0;
  std::uint8_t attribute = 0;
  std::string xs;
  std::string glyphs;
};

void appendRun(std::string& out, const GlyphRun& run) {
  out += "<text x=\"" + run.xs + "\" y=\"" + std::to_string((run.row - 1) * CellHeight + Baseline) +
         "\" fill=\"";
  out += paletteColor(foregroundOf(run.attribute));
  out += "\">" + run.glyphs + "</text>\n";
}

// Glyphs of one row, split at blanks and where the colour or the blink changes.
void appendRowGlyphs(std::string& steady, std::string& blinking, const TextScreen& screen, int r) {
  GlyphRun run;
  auto flush = [&] {
    if (run.glyphs.empty()) return;
    appendRun(blinksIn(run.attribute) ? blinking : steady, run);
    run = GlyphRun{};
  };
  for (int c = 1; c <= ScreenColumns; ++c) {
    const ScreenCell& cell = screen.at(r, c);
    if (isBlank(cell.character)) {
      flush();
      continue;
    }
    // Only the foreground and the blink bit matter for a glyph.
    const std::uint8_t look = cell.cellAttribute & 0x8F;
    if (!run.glyphs.empty() && look != (run.attribute & 0x8F)) flush();
    if (run.glyphs.empty()) {
      run.row = r;
      run.attribute = cell.cellAttribute;
    } else {
      run.xs += ' ';
    }
    run.xs += std::to_string((c - 1) * CellWidth);
    appendEscaped(run.glyphs, utf8Glyph(cell.character));
  }
  flush();
}

void appendCursor(std::string& out, const TextScreen& screen) {
  const int r = screen.cursorRow;
  const int c = screen.cursorColumn;
  appendRect(out, (c - 1) * CellWidth, r * CellHeight - 2, CellWidth, 2,
             paletteColor(foregroundOf(screen.at(r, c).cellAttribute)));
}

}  // namespace

std::string svgPicture(const TextScreen& screen, const SvgOptions& options) {
  const int width = GridWidth + 2 * FrameWidth;
  const int height = GridHeight + 2 * FrameWidth;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
  out += "<title>";
  appendEscaped(out, options.title);
  out += "</title>\n";
  appendRect(out, 0, 0, width, height, paletteColor(screen.currentColors.border));
  out += "<g transform=\"translate(" + std::to_string(FrameWidth) + " " +
         std::to_string(FrameWidth) + ")\">\n";
  out += "<g shape-rendering=\"crispEdges\">\n";
  appendBackgrounds(out, screen);
  out += "</g>\n";

  std::string steady;
  std::string blinking;
  for (int r = 1; r <= ScreenRows; ++r) appendRowGlyphs(steady, blinking, screen, r);
  if (options.cursorShown) appendCursor(blinking, screen);

  out += "<g font-family=\"'DejaVu Sans Mono', Consolas, 'Courier New', monospace\" font-size=\"" +
         std::string(FontSize) + "\" xml:space=\"preserve\">\n";
  out += steady;
  if (!blinking.empty()) {
    // Shown in still renderers; a browser blinks it.
    out += "<g>\n<animate attributeName=\"visibility\" values=\"visible;hidden\" dur=\"";
    out += BlinkPeriod;
    out += "\" calcMode=\"discrete\" repeatCount=\"indefinite\"/>\n";
    out += blinking;
    out += "</g>\n";
  }
  out += "</g>\n</g>\n</svg>\n";
  return out;
}

}  // namespace qv::shots
