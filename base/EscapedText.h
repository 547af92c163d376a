#pragma once
// Text from outside the program (an argument, a file name, a field of a
// file, an environment variable) made safe to quote in a message: a control
// byte or a broken character sent raw to a terminal could retitle the window
// or clear the screen.
#include <string>
#include <string_view>

namespace qv {

// Printable ASCII as it is; every other byte, and the quote and backslash
// (so that a quoted text cannot look closed early), as \xNN.
std::string escapedText(std::string_view text);

// The same in double quotes: "12x", "\x1B]0;x\x07".
std::string quotedText(std::string_view text);

}  // namespace qv
