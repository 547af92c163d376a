#pragma once
// The JSON forms: `schedule --format json` and the JSON Lines of `batch`.
#include <string>
#include <string_view>

#include "cli/LoanFigures.h"
#include "cli/OutputBuffer.h"

namespace qv {

// One object: the loan, the payment, the rows, and the totals or the error.
void writeJsonSchedule(OutputBuffer& out, LoanFigures& loan);

// A JSON string (quotes included) of any bytes; bytes that are not UTF-8
// become U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace qv
