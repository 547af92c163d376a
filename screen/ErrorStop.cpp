#include "screen/ErrorStop.h"

#include <string>

#include "screen/TextScreen.h"

namespace qv {
namespace {

// A whole number as the free format writes it: sign position, digits, blank.
Text wholeNumberText(std::int64_t value) {
  Text digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace

void endProgram() { throw ProgramEnd{}; }

void stopOnError(TextScreen& screen, ErrorNumber error, LocationNumber location) {
  screen.currentColors.foreground = colorNumber(PcColor::LightGray);
  screen.currentColors.background = colorNumber(PcColor::Black);
  endLine(screen);
  // Piece by piece, without the line-fit rule and without a break check.
  writeCharacters(screen, "Error");
  writeCharacters(screen, wholeNumberText(static_cast<int>(error)));
  writeCharacters(screen, " at pgm-ctr:");
  writeCharacters(screen, wholeNumberText(location));
  endProgram();
}

}  // namespace qv
