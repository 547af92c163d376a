/*
 * Turns the way a loan failed into the sentence the user reads. loanProblemMessage picks by
 * outcome: an entry refusal has fixed wording, while a stop joins the screen's error text to a
 * reason. That reason comes from the location and number of the error, with the loan's summary
 * telling which zero made the payment divide by zero. Nothing here keeps state or changes the
 * loan.
 */
#include "cli/LoanMessages.h"

#include "base/ErrorStopText.h"
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "cli/FigureForms.h"

namespace qv {
namespace {

constexpr const char* BeyondRange = " is beyond the range of a 64-bit float (about 1.8E+308)";

// The figure that the statement at a location stores.
const char* figureStoredAt(LocationNumber location) {
  // Null, for a location without a figure here, makes stopReason fall back to the error number.
  switch (location) {
    case Location::AmountStored: return "the amount";
    case Location::RateStored: return "the rate";
    case Location::GrowthFactor: return "the growth factor (1 + monthly rate) ^ months";
    case Location::Payment: return "the payment";
    case Location::PaymentCents:
    case Location::SchedulePaymentCents: return "the payment in cents";
    case Location::OverrideStored: return "the payment given";
    case Location::MonthInterestProduct:
    case Location::MonthInterestRounded: return "the month's interest";
    case Location::LastMonthPayment:
    case Location::SettlePayment: return "the month's payment";
    case Location::TotalPaid:
    case Location::SettleTotalPaid: return "the total of the payments";
    case Location::Balance: return "the balance";
    case Location::InterestToDate: return "the interest to date";
    default: return nullptr;
  }
}

bool isZero(const FigureText& freeText) { return plainNumber(freeText.view()) == "0"; }

}  // namespace

std::string stopText(const LoanStop& stop) {
  // The trailing blanks go so that loanProblemMessage can put its colon right after the text.
  std::string text = errorStopText(stop.error);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string stopReason(const LoanStop& stop, const LoanSummary& summary) {
  if (stop.error.location == Location::MonthsConverted)
    return "the number of months is out of range: it must round to a whole number from -32768 "
           "to 32767";
  // LoanFigures::enter fills the summary's rate and months before it computes the payment, so both
  // texts are there to read at this stop.
  if (stop.error.location == Location::Payment &&
      stop.error.number == ErrorNumber::DivisionByZero) {
    const bool rateZero = isZero(summary.rate);
    const bool monthsZero = isZero(summary.months);
    if (rateZero && monthsZero)
      return "the rate and the number of months are 0, so the payment divides by zero";
    if (monthsZero) return "the number of months is 0, so the payment divides by zero";
    return "the rate is 0, so the payment divides by zero";
  }
  std::string reason;
  // Only an overflow blames the stored figure; another error, even at a listed location, gives its
  // number. An overflow at Balance in month 14 reads "in month 14, the balance is beyond the range
  // of a 64-bit float" and so on.
  if (const char* figure = figureStoredAt(stop.error.location);
      figure != nullptr && stop.error.number == ErrorNumber::Overflow) {
    reason = std::string(figure) + BeyondRange;
  } else {
    reason =
        "an arithmetic fault (error " + std::to_string(static_cast<int>(stop.error.number)) + ")";
  }
  if (stop.month > 0) reason = "in month " + std::to_string(stop.month) + ", " + reason;
  return reason;
}

std::string loanProblemMessage(const LoanFigures& loan) {
  switch (loan.outcome()) {
    case LoanOutcome::Figures: break;
    case LoanOutcome::AmountBelowOne:
      return "the amount's whole part is 0, which the entry screen asks again for";
    case LoanOutcome::AmountTooLarge:
      return std::string(AmountTooLargeText) + ": the amount is 100000000 or more";
    case LoanOutcome::Stopped:
      return stopText(loan.stop()) + ": " + stopReason(loan.stop(), loan.summary());
  }
  return {};
}

}  // namespace qv
