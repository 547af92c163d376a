#pragma once
// The text form of `schedule`: the lines the screens show for menu choice 1,
// laid out by the screen's own rules, with no waits.
#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"

namespace qv {

// The heading (summary, payment line, column heads), a line per month, and
// the totals report without its "PRESS ANY KEY" prompt.
void writeTextSchedule(OutputBuffer& out, LoanFigures& loan);

}  // namespace qv
