// Must compile: the numbers stand on the shared texts and run-time errors.
#include "base/Text.h"
