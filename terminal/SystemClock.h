#pragma once
// The system clock: the local date and time to the hundredth of a second.
#include "screen/Clock.h"

namespace qv {

LocalTime systemLocalTime();

}  // namespace qv
