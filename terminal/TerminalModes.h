#pragma once
// The terminal's line modes: the program's (keys one by one, no echo) while
// it runs, and the user's own put back exactly on the way out.
#include <termios.h>

namespace qv {

// The program's modes made from the user's: no line editing, no echo, no
// flow control, no CR/NL translation, reads that never wait; Ctrl+C and
// Ctrl+Z still raise their signals, Ctrl+\ is an ordinary key (28).
termios programModesFrom(const termios& userModes);

// Whether the line turns every tab written into blanks (TAB3): then a tab
// would overwrite the cells it moves over.
bool expandsTabs(const termios& modes);

// Whether this process may use the terminal on `fd` now: it is in the
// foreground, or the terminal is nobody's controlling terminal.
bool inForeground(int fd);

// Puts the saved modes back when it ends (RAII guard for the normal ways out).
class TerminalModes {
 public:
  TerminalModes(int fd, const termios& userModes) : fd_(fd), userModes_(userModes) {}
  ~TerminalModes() { restore(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Sets the program's modes; false when the terminal refuses them.
  bool apply();
  // Sets the user's modes again; harmless when they are already in force.
  // Not while another process group has the terminal (the program was put
  // in the background): its owner has set the modes it wants.
  void restore();

 private:
  int fd_;
  termios userModes_;
  bool applied_ = false;
};

}  // namespace qv
