#pragma once
// Expected whole screens kept as small text files under tests/e2e/fixtures/.
//
// A fixture is a few sections, each started by a keyword line; lines that
// start with '#' are comments:
//
//   cursor 13 3 shown        where the cursor stands and whether it shows
//   cursor hidden            (or just that it is hidden)
//   characters               then one row per line between bars: |...|
//   foreground               the same rows as hex digits 0-F, ' ' for a blank
//   foreground F             or: every non-blank character in colour F
//   background               rows of hex digits
//   background 1             or: every cell on background 1
//
// In every map the wildcard "¤" matches any cell.
#include <optional>
#include <string>

#include "tests/e2e/PtySession.h"
#include "tests/e2e/ScreenPicture.h"

namespace qv::e2e {

struct ScreenFixture {
  std::string name;
  Picture characters;
  Picture foreground;
  Picture background;
  std::optional<int> cursorRow;
  std::optional<int> cursorColumn;
  std::optional<bool> cursorShown;
};

// Reads tests/e2e/fixtures/<name>; throws std::runtime_error on a malformed
// file, naming the line.
ScreenFixture loadFixture(const std::string& name, int rows = 25, int columns = 80);

// Every difference between the terminal and the fixture, section by
// section, or the empty string.
std::string fixtureDifference(const PtySession& session, const ScreenFixture& fixture);

}  // namespace qv::e2e
