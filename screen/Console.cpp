/*
 * Feeds keystrokes to the program's statements and shows their output. Printed text goes into the
 * screen model; the key readers present it when the queue is empty, just before they wait. A
 * pending break leaves checkBreak as an exception.
 */
#include "screen/Console.h"

#include "screen/BreakFlag.h"

namespace qv {

void checkBreak(Console& console) {
  if (!BreakFlag::take()) return;
  console.keys.clear();
  console.terminal.discardInput();
  endProgram();
}

void printText(Console& console, const Text& text) {
  checkBreak(console);
  writeText(console.screen, text);
}

void presentScreen(Console& console) {
  console.terminal.present(console.screen, console.cursorShown);
}

Text pollKey(Console& console) {
  if (console.keys.empty()) {
    presentScreen(console);
    console.terminal.waitForKeys(console.keys, WaitMode::Poll, PollWait);
    if (console.keys.empty()) return Text{};
  }
  // A pending break empties the queue but also throws, so front() below is not reached on an empty
  // queue.
  checkBreak(console);
  const Key key = console.keys.front();
  console.keys.pop_front();
  return keyText(key);
}

Text waitForKeyText(Console& console) {
  while (console.keys.empty()) {
    presentScreen(console);
    console.terminal.waitForKeys(console.keys, WaitMode::UntilKey, {});
  }
  checkBreak(console);
  const Key key = console.keys.front();
  console.keys.pop_front();
  return keyText(key);
}

Key waitForKey(Console& console) {
  for (;;) {
    // Repeated on each pass, so a wait that ends by a break without a key is still acted on.
    checkBreak(console);
    if (!console.keys.empty()) {
      const Key key = console.keys.front();
      console.keys.pop_front();
      return key;
    }
    presentScreen(console);
    console.terminal.waitForKeys(console.keys, WaitMode::UntilKeyOrBreak, {});
  }
}

Text dateText(Console& console) { return dateText(console.terminal.localTime()); }
Text timeText(Console& console) { return timeText(console.terminal.localTime()); }

}  // namespace qv
