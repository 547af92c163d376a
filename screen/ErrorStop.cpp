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

void endProgram(EndCause cause) { throw ProgramEnd{cause}; }

Text errorStopText(const RuntimeError& error) {
  return "Error" + wholeNumberText(static_cast<int>(error.number)) +
         " at pgm-ctr:" + wholeNumberText(error.location);
}

void stopOnError(TextScreen& screen, const RuntimeError& error) {
  screen.currentColors.foreground = colorNumber(PcColor::LightGray);
  screen.currentColors.background = colorNumber(PcColor::Black);
  endLine(screen);
  // Without the line-fit rule and without a break check. From column 1 the
  // text always fits the row.
  writeCharacters(screen, errorStopText(error));
  endProgram();
}

}  // namespace qv
