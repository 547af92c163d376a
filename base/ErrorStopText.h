#pragma once
// The words a run-time error is shown in: the error stop writes them on the
// screen, the command line quotes them as a loan's stop.
#include "base/RuntimeError.h"
#include "base/Text.h"

namespace qv {

// "Error 11  at pgm-ctr: 1628 ": each number with a blank before and after it.
Text errorStopText(const RuntimeError& error);

}  // namespace qv
