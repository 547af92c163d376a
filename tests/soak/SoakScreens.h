#pragma once
// Which screen of the calculator the terminal shows, read from the
// emulator's cells and cursor once the program is idle. The 80 x 25 area
// stands centred on a larger terminal.
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/PtySession.h"

namespace qv::soak {

enum class Screen {
  Title,
  Amount,
  Rate,
  Months,
  Menu,
  Override,
  // The line editor, with its prompt out of view (Ctrl+L or Ctrl+K typed).
  TypingElsewhere,
  PageBreak,
  Totals,
  RestartPrompt,
  SmallTerminal,
  Ended,
};
inline constexpr int ScreenCount = 12;

std::string_view screenName(Screen screen);
bool isTyping(Screen screen);

// The 80 x 25 area of the program on the emulator's terminal.
class ProgramArea {
 public:
  explicit ProgramArea(const e2e::PtySession& session);

  bool fits() const { return fits_; }
  // Rows and columns of the area, from 1.
  std::string text(int row, int column, int length) const;
  std::string trimmedRow(int row) const;
  int cursorRow() const;
  int cursorColumn() const;

 private:
  const e2e::PtySession& session_;
  bool fits_;
  int top_ = 0;
  int left_ = 0;
};

// The prompt of the line being typed, as the program last showed it whole:
// kept while typed control codes move the cursor away from it.
struct LineMemory {
  std::optional<Screen> prompt;
};

// The screen of an idle program. Updates `memory` when a prompt is in view.
Screen classify(const e2e::PtySession& session, LineMemory& memory);

bool showsTitle(const e2e::PtySession& session);
// Whether the terminal shows the notice of a terminal below 80 x 25.
bool showsSmallTerminalNotice(const e2e::PtySession& session);
// The error stop's message ("Error 11  at pgm-ctr: 1628 "), if the screen
// shows one.
std::optional<std::string> errorStopMessage(const e2e::PtySession& session);

// All that can be seen: cells, cursor and whether it is shown.
std::string snapshot(const e2e::PtySession& session);
// The terminal's rows, for a failure report.
std::string screenDump(const e2e::PtySession& session);

}  // namespace qv::soak
