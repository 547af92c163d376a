// Must compile: the command line calls the engine's rules.
#include "calculator/LoanRules.h"
