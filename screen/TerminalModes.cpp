/*
 * Derives the program's terminal settings from the user's and switches the descriptor between the
 * two; restoring does nothing unless an apply succeeded before it.
 */
#include "screen/TerminalModes.h"

#include <unistd.h>

#include <cerrno>

namespace qv {

termios programModesFrom(const termios& userModes) {
  termios modes = userModes;
  // IEXTEN off too, so that Ctrl+V and Ctrl+O reach the program as keys.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG;
  // With ICRNL off Enter arrives as 13, not 10.
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  // With both zero a read returns at once, even when no byte is there.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

bool TerminalModes::apply() {
  const termios modes = programModesFrom(userModes_);
  int result;
  do result = tcsetattr(fd_, TCSANOW, &modes);
  while (result != 0 && errno == EINTR);
  applied_ = result == 0;
  return applied_;
}

void TerminalModes::restore() {
  if (!applied_) return;
  int result;
  do result = tcsetattr(fd_, TCSANOW, &userModes_);
  while (result != 0 && errno == EINTR);
  applied_ = false;
}

}  // namespace qv
