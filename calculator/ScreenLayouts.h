#pragma once
// The lines that the screens and the command line's text form both show, each
// laid out once: the summary line, the saved payment's line, the schedule's
// two heading rows, a month's row and the totals report. They are written
// over a printer, so that the screens print them on the console with their
// check points and the text form on a scratch screen from its texts.
//
// A printer has text(const char*), figure(f) for one figure of the line,
// tabTo(column), endLine() and endStatement(f), the check point of the
// statement that printed f (a statement's figures all carry its location).
// The screens' figures are numbers with their locations; the text form's
// are the texts made from them, with nothing left to check.
#include "calculator/ScreenTexts.h"

namespace qv {

// " $   " amount "FOR" months "MONTHS AT" rate "PERCENT", one statement.
template <typename Printer, typename Figure>
void printSummaryLine(Printer& p, const Figure& amount, const Figure& months, const Figure& rate) {
  p.text(ScreenText::SummaryAmount);
  p.figure(amount);
  p.text(ScreenText::SummaryFor);
  p.figure(months);
  p.text(ScreenText::SummaryMonthsAt);
  p.figure(rate);
  p.text(ScreenText::SummaryPercent);
  p.endLine();
  p.endStatement(rate);
}

// The line under the summary when a payment is saved.
template <typename Printer, typename Figure>
void printSavedPaymentLine(Printer& p, const Figure& payment) {
  p.text(ScreenText::SummaryPayment);
  p.figure(payment);
  p.endLine();
  p.endStatement(payment);
}

// The schedule's two heading rows, under the summary.
template <typename Printer>
void printScheduleHeading(Printer& p) {
  p.tabTo(ScreenText::HeadingRemainingColumn);
  p.text(ScreenText::HeadingRemaining);
  p.tabTo(ScreenText::HeadingInterestColumn);
  p.text(ScreenText::HeadingInterest);
  p.endLine();
  p.text(ScreenText::HeadingMonthBalance);
  p.tabTo(ScreenText::HeadingInterestColumn);
  p.text(ScreenText::HeadingMonthToDate);
  p.endLine();
}

// A month's row from its texts: the month, then the three money fields from
// their column. Its check point is the caller's (the texts are made).
template <typename Printer, typename RowText>
void printMonthRow(Printer& p, const RowText& month, const RowText& balance,
                   const RowText& interest, const RowText& interestToDate) {
  p.figure(month);
  p.tabTo(ScreenText::RowMoneyColumn);
  p.figure(balance);
  p.figure(interest);
  p.figure(interestToDate);
  p.endLine();
}

// The totals report: an empty line, then one statement a line. `Totals` has
// lastPayment, totalPayments, monthlyPayment and totalInterest.
template <typename Printer, typename Totals>
void printTotalsReport(Printer& p, const Totals& totals) {
  const auto line = [&p](const char* label, const auto& figure) {
    p.text(label);
    p.figure(figure);
    p.endLine();
    p.endStatement(figure);
  };
  p.endLine();
  line(ScreenText::TotalsLastPayment, totals.lastPayment);
  line(ScreenText::TotalsPayments, totals.totalPayments);
  line(ScreenText::TotalsMonthlyPayment, totals.monthlyPayment);
  line(ScreenText::TotalsInterest, totals.totalInterest);
}

}  // namespace qv
