#pragma once
// The words around the figures of the summary, the payment line, the
// schedule's heading and the totals report: one home for each, read by the
// screens and by the command line's text format.
namespace qv::ScreenText {

// The summary line: " $   " amount "FOR" months "MONTHS AT" rate "PERCENT".
constexpr const char* SummaryAmount = " $   ";
constexpr const char* SummaryFor = "FOR";
constexpr const char* SummaryMonthsAt = "MONTHS AT";
constexpr const char* SummaryPercent = "PERCENT";
// Under the summary line when a payment is saved.
constexpr const char* SummaryPayment = "        MONTHLY PAYMENT IS $ ";
// The payment screen's own line.
constexpr const char* PaymentLine = "THE MONTHLY PAYMENT IS  $ ";

// The schedule's two heading rows and the columns they are tabbed to.
constexpr int HeadingRemainingColumn = 8;
constexpr const char* HeadingRemaining = "REMAINING";
constexpr int HeadingInterestColumn = 23;
constexpr const char* HeadingInterest = "-----INTEREST-----";
constexpr const char* HeadingMonthBalance = "MONTH    BALANCE";
constexpr const char* HeadingMonthToDate = " MONTH     TO-DATE";
// A row: the month, then the three money fields from this column.
constexpr int RowMoneyColumn = 6;

// The totals report.
constexpr const char* TotalsLastPayment = "LAST PAYMENT EQUALS  ";
constexpr const char* TotalsPayments = "TOTAL PAYMENTS ARE  ";
constexpr const char* TotalsMonthlyPayment = "THE MONTHLY PAYMENT WAS  ";
constexpr const char* TotalsInterest = "THE TOTAL INTEREST WAS  ";

}  // namespace qv::ScreenText
