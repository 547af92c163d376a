#pragma once
// The runtime the calculator's statements work on: the screen model, the key
// queue and the terminal that shows them. Exactly one exists per run; it is
// passed by reference.
#include "screen/ErrorStop.h"
#include "screen/Terminal.h"
#include "screen/TextScreen.h"

namespace qv {

struct Console {
  explicit Console(Terminal& t) : terminal(t) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen screen;
  KeyQueue keys;
  Terminal& terminal;
  bool cursorShown = false;  // only while a number is being typed
};

// How long an empty poll waits for input: 1000 polls take about a second.
constexpr std::chrono::milliseconds PollWait{1};

// If a break is requested: clear it, drop every waiting key, end the program.
void checkBreak(Console& console);

// Acts on a pending break, then writes the text with the line-fit rule.
void printText(Console& console, const Text& text);

// The oldest waiting keystroke as text (one or two characters), or the empty
// text when none is waiting. An empty poll takes PollWait on average.
Text pollKey(Console& console);

// The oldest waiting keystroke as text, waiting for one as long as it takes:
// pollKey called until it gives a key, without the empty polls. As there, a
// break is acted on when the key comes, and that key is dropped.
Text waitForKeyText(Console& console);

// The next keystroke, waiting as long as it takes; a break request is acted
// on again and again while it waits.
Key waitForKey(Console& console);

// Shows the model on the terminal now.
void presentScreen(Console& console);

Text dateText(Console& console);
Text timeText(Console& console);

}  // namespace qv
