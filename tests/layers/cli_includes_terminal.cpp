// Must not compile: the command line never reaches the real terminal.
#include "terminal/PosixTerminal.h"
