#pragma once
// Every terminfo call of the program, behind plain functions: the renderer
// and the key decoder get what they need from here as data. <term.h>
// defines macros named like ordinary words (lines, columns), so it is
// included in Terminfo.cpp alone.
#include <string>
#include <string_view>
#include <vector>

#include "terminal/KeyDecoder.h"
#include "terminal/Renderer.h"

namespace qv::terminfo {

// Loads the description of `type` ($TERM when null) for the terminal on
// `fd`, in place of one loaded before; false when terminfo does not know it.
bool load(int fd, const char* type = nullptr);

// What the renderer uses of the loaded description: its strings with the
// padding removed, and its parameterised strings filled in through terminfo.
TerminalCapabilities capabilities();

// The sequences the loaded description gives for `wanted`, each with its key.
KeyTable keySequences(const std::vector<KeyCapability>& wanted);

// A string capability with the padding removed, empty when the terminal has none.
std::string text(const char* name);
// A numeric capability, -1 when the terminal has none.
int number(const char* name);

// `capability` without its padding ("$<5>", "$<2*/>"): the delays were for
// hardware terminals of long ago, and printed they show as text.
std::string withoutPadding(std::string_view capability);

}  // namespace qv::terminfo
