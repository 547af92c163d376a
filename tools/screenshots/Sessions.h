#pragma once
// The scripted sessions whose screens the documentation shows.
#include <span>
#include <string_view>

#include "screen/HeadlessTerminal.h"

namespace qv::shots {

enum class Ending { WaitingForKeys, ProgramEnded };

struct Session {
  std::string_view fileName;  // within the output directory
  std::string_view title;     // what the picture shows, in words
  std::string_view keys;      // typed as they stand; "\r" is Enter
  // The run must end this way and show this text on this row (0: on any
  // row); otherwise the picture is not of the screen it claims to be.
  Ending ending;
  int row;
  std::string_view expectedText;
};

std::span<const Session> documentedSessions();

// The fixed clock every session shows on the title screen.
LocalTime documentedTime();

}  // namespace qv::shots
