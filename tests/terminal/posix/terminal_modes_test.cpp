// The program's terminal modes, and that the guard puts the user's back
// exactly, on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "terminal/TerminalModes.h"
#include "tests/support/SameModes.h"

namespace qv::testing {
namespace {

// Checks how a user's terminal modes become the program's, first on plain structures and then on a
// real descriptor. The first two tests start from a hand-built cooked mode and touch no device, so
// their results do not depend on where they run. The last one opens a pseudo-terminal pair, reads
// the slave's modes before the guard exists, and compares later readings with that first one.
termios cookedModes() {
  termios modes{};
  modes.c_iflag = ICRNL | IXON | IXOFF | BRKINT | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ISIG | IEXTEN;
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VQUIT] = 28;
  modes.c_cc[VSUSP] = 26;
  modes.c_cc[VMIN] = 1;
  return modes;
}

TEST(TerminalModes, KeysOneByOneWithoutEchoButSignalsStay) {
  const termios user = cookedModes();
  const termios program = programModesFrom(user);
  EXPECT_EQ(program.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_NE(program.c_lflag & ISIG, 0u) << "Ctrl+C and Ctrl+Z still signal";
  EXPECT_EQ(program.c_iflag & (IXON | IXOFF | ICRNL | INLCR), 0u);
  EXPECT_NE(program.c_iflag & BRKINT, 0u);
  EXPECT_EQ(program.c_oflag, user.c_oflag) << "output is left as the user had it";
  // The user's VMIN is 1, so this zero comes from the mapping. With VMIN and VTIME both 0 a read
  // returns at once, even when no key is waiting.
  EXPECT_EQ(program.c_cc[VMIN], 0);
  EXPECT_EQ(program.c_cc[VTIME], 0);
  EXPECT_EQ(program.c_cc[VQUIT], _POSIX_VDISABLE) << "Ctrl+\\ is a key";
  EXPECT_EQ(program.c_cc[VINTR], 3);
  EXPECT_EQ(program.c_cc[VSUSP], 26);
}

// A line that turns tabs into blanks would let a tab overwrite cells: the
// renderer moves by tab only where it does not.
TEST(TerminalModes, TabsExpandOnlyWithTab3AndOutputProcessing) {
  termios modes = cookedModes();
  EXPECT_FALSE(expandsTabs(modes));
  modes.c_oflag |= TAB3;
  EXPECT_TRUE(expandsTabs(modes));
  // TAB3 is still set here, so the false result comes from OPOST alone.
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  EXPECT_FALSE(expandsTabs(modes));
}

TEST(TerminalModes, GuardRestoresTheUsersModesExactly) {
  // O_NOCTTY keeps the pair from becoming the test's controlling terminal. The slave can be opened
  // only after grantpt and unlockpt.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios user{};
  ASSERT_EQ(tcgetattr(slave, &user), 0);
  {
    TerminalModes guard(slave, user);
    ASSERT_TRUE(guard.apply());
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_FALSE(sameModes(during, user));
    guard.restore();
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_TRUE(sameModes(during, user)) << "restore in the middle (suspend)";
    // Applied again so that the program's modes are in force when the scope closes; otherwise the
    // last check would pass without the destructor doing anything.
    ASSERT_TRUE(guard.apply());
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(sameModes(after, user)) << "the guard's end puts them back";
  close(slave);
  close(master);
}

}  // namespace
}  // namespace qv::testing
