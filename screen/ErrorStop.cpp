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

constexpr const char* ErrorWord = "Error";
constexpr const char* LocationWords = " at pgm-ctr:";

}  // namespace

Text errorStopText(ErrorNumber error, LocationNumber location) {
  return ErrorWord + wholeNumberText(static_cast<int>(error)) + LocationWords +
         wholeNumberText(location);
}

void endProgram() { throw ProgramEnd{}; }

void stopOnError(TextScreen& screen, ErrorNumber error, LocationNumber location) {
  screen.currentColors.foreground = colorNumber(PcColor::LightGray);
  screen.currentColors.background = colorNumber(PcColor::Black);
  endLine(screen);
  // Piece by piece, without the line-fit rule and without a break check.
  writeCharacters(screen, ErrorWord);
  writeCharacters(screen, wholeNumberText(static_cast<int>(error)));
  writeCharacters(screen, LocationWords);
  writeCharacters(screen, wholeNumberText(location));
  endProgram();
}

}  // namespace qv
