// Must compile: the codec sees its own headers.
#include "terminal/Renderer.h"
