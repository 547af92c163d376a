#pragma once
// Numeric line input: the prompt and the line editor, read by the number
// reader of NumberReader.h.
#include "numbers/Number.h"
#include "numbers/NumberReader.h"
#include "screen/Console.h"

namespace qv {

// Prints the prompt and "? ", lets the user type a line, ends the screen line
// and returns the number at the start of the line, unrounded.
Number readNumber(Console& console, InputLine& line, const Text& prompt);

// Fills the line from the keyboard until Enter, echoing on the screen.
void editLine(Console& console, InputLine& line);

}  // namespace qv
