#include "screen/ErrorStop.h"

#include "base/ErrorStopText.h"
#include "screen/TextScreen.h"

namespace qv {

void endProgram(EndCause cause) { throw ProgramEnd{cause}; }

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
