#pragma once
// Why a loan has no (or no more) figures, in words: the screens' own error
// text where they would stop, and a plain reason beside it.
#include <string>

#include "cli/LoanFigures.h"

namespace qv {

// The screen's message of an error stop without its trailing blank:
// "Error 11  at pgm-ctr: 1628".
std::string stopText(const LoanStop& stop);

// What the stop means for this loan: "the rate is 0, so the payment
// divides by zero".
std::string stopReason(const LoanStop& stop, const LoanSummary& summary);

// The whole message for a loan that did not end with `Figures`: the stop's
// text and reason, or the entry screen's refusal.
std::string loanProblemMessage(const LoanFigures& loan);

}  // namespace qv
