#include "terminal/TerminalModes.h"

#include <unistd.h>

#include <cerrno>

namespace qv {

termios programModesFrom(const termios& userModes) {
  termios modes = userModes;
  // IEXTEN off too, so that Ctrl+V and Ctrl+O reach the program as keys.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  return modes;
}

bool expandsTabs(const termios& modes) {
  return (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & TABDLY) == TAB3;
}

bool inForeground(int fd) {
  const pid_t owner = tcgetpgrp(fd);
  return owner <= 0 || owner == getpgrp();
}

bool TerminalModes::apply() {
  const termios modes = programModesFrom(userModes_);
  // One try: in the background this stops the process (SIGTTOU), and what
  // interrupts the stop (SIGCONT, SIGTERM) is for the caller to look at.
  applied_ = tcsetattr(fd_, TCSANOW, &modes) == 0;
  return applied_;
}

void TerminalModes::restore() {
  if (!applied_) return;
  applied_ = false;
  if (!inForeground(fd_)) return;
  int result;
  do result = tcsetattr(fd_, TCSANOW, &userModes_);
  while (result != 0 && errno == EINTR);
}

}  // namespace qv
