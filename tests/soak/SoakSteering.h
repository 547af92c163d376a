#pragma once
// What the soak driver types on each screen to move on: mostly what a user
// would (a space at the title, a sane loan, choices 1 to 3), sometimes what
// no user should (garbage lines, 0 months, choice 40000), and the keys that
// end the program only when ends are allowed.
#include <string>
#include <vector>

#include "tests/soak/SoakKeys.h"
#include "tests/soak/SoakScreens.h"

namespace qv::soak {

// What must follow the keys, within the deadline.
enum class Expect {
  Change,  // anything on the screen changes, or the program ends
  Leave,   // the title is gone, or the program ends
  Title,   // the title comes back, or the program ends
  End,     // the program ends
};

// The end a steering step asks for, for the tally of ends.
enum class EndIntent { None, TitleX, MenuFour, RestartD, Break };

std::string_view endName(EndIntent intent);

struct Steer {
  std::vector<std::string> keys;  // one keystroke each
  Expect expect = Expect::Change;
  EndIntent intent = EndIntent::None;
  bool endsLine = false;  // the line editor's line is done with
};

// The steering step for a screen; `rules` says whether ends are allowed.
Steer steerFor(Screen screen, Random& random, KeyRules rules);

// How many random keys to send on a screen before steering.
int burstLength(Screen screen, Random& random);

}  // namespace qv::soak
