// Must not compile: the numbers know no screen model and no console.
#include "screen/TextScreen.h"
