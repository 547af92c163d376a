// Must not compile: the codec is pure; the real terminal is out of its reach.
#include "terminal/PosixTerminal.h"
