#pragma once
// The few terminfo calls the program makes, behind plain functions: <term.h>
// defines macros named like ordinary words (lines, columns), so it is
// included in Terminfo.cpp alone.
#include <string>

namespace qv::terminfo {

// Loads the description of $TERM for the terminal on `fd`; false when
// terminfo does not know it.
bool load(int fd);

// A string capability, empty when the terminal has none.
std::string text(const char* name);
// A numeric capability, -1 when the terminal has none.
int number(const char* name);
// A boolean capability.
bool flag(const char* name);

// A parameterised string with its parameters filled in (tiparm).
std::string expand(const std::string& capability, int first, int second);

}  // namespace qv::terminfo
