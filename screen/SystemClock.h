#pragma once
// The system clock: the local date and time to the hundredth of a second,
// for every terminal that shows the real time (the real one, the page's).
#include "screen/Clock.h"

namespace qv {

LocalTime systemLocalTime();

}  // namespace qv
