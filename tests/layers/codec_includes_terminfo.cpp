// Must not compile: the codec never calls terminfo.
#include "terminal/Terminfo.h"
