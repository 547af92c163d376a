// The amortization schedule: the loan month by month in whole cents, in
// pages of SchedulePageRows rows under a heading.
#include "calculator/Locations.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

constexpr int SchedulePageRows = 18;
constexpr double InterestRoundingAddend = 0.5;
const Text MoneyMask = "########.##-";
// The totals-only switch is compared with this; nothing ever sets it.
const Text TotalsOnly = "T";

// One month: its interest in whole cents (halves up), the payment, the sums.
void computeMonth(Session& s) {
  CalculatorState& st = s.state;
  st.monthInterestCents = store(s, Number(st.balanceCents) * st.terms.monthlyRate);
  check(s, Location::MonthInterestProduct);
  st.monthInterestCents =
      store(s, integerPart(Number(InterestRoundingAddend) + st.monthInterestCents));
  check(s, Location::MonthInterestRounded);

  const bool lastMonth = isEqual(s, st.month, st.terms.months);
  check(s, Location::LastMonthTest);
  if (lastMonth) {
    // The last payment pays the month's interest and the whole balance.
    st.payment = store(s, Number(st.monthInterestCents) + st.balanceCents);
    check(s, Location::LastMonthPayment);
  }
  st.totalPaidCents = store(s, Number(st.payment) + st.totalPaidCents);
  check(s, Location::TotalPaid);
  // Subtract first, then add.
  st.balanceCents = store(s, Number(st.balanceCents) - st.payment + st.monthInterestCents);
  check(s, Location::Balance);
  st.interestToDateCents = store(s, Number(st.monthInterestCents) + st.interestToDateCents);
  check(s, Location::InterestToDate);

  const bool overpaid = isLess(s, st.balanceCents, 0);
  check(s, Location::OverpaymentTest);
  if (overpaid) settleOverpayment(s);
}

void printMonthRow(Session& s) {
  CalculatorState& st = s.state;
  st.balanceShown = store(s, Number(st.balanceCents) / CentsPerDollar);
  check(s, Location::BalanceShown);
  st.monthInterestShown = store(s, Number(st.monthInterestCents) / CentsPerDollar);
  check(s, Location::MonthInterestShown);
  st.interestToDateShown = store(s, Number(st.interestToDateCents) / CentsPerDollar);
  check(s, Location::InterestToDateShown);

  TextScreen& screen = s.console.screen;
  printNumber(s, st.month, Location::ScheduleRow);
  tabToColumn(screen, 6);
  startMask(s.numbers.mask, MoneyMask);
  for (double shown : {st.balanceShown, st.monthInterestShown, st.interestToDateShown})
    printText(s.console, maskedNumberText(screen, s.numbers.mask, shown, Location::ScheduleRow));
  endLine(screen);
  check(s, Location::ScheduleRow);
}

void pageBreak(Session& s) {
  s.state.pageKey = waitForAnyKey(s);
  s.state.linesOnPage = 0;
  printScheduleHeader(s);
  if (textsEqual(s.state.modeKey, TotalsOnly)) {
    printText(s.console, "CALCULATING TOTALS .... ");
    endLine(s.console.screen);
  }
}

}  // namespace

void printScheduleHeader(Session& s) {
  TextScreen& screen = s.console.screen;
  showLoanSummary(s);
  tabToColumn(screen, 8);
  printText(s.console, "REMAINING");
  tabToColumn(screen, 23);
  printText(s.console, "-----INTEREST-----");
  endLine(screen);
  printText(s.console, "MONTH    BALANCE");
  tabToColumn(screen, 23);
  printText(s.console, " MONTH     TO-DATE");
  endLine(screen);
}

void settleOverpayment(Session& s) {
  CalculatorState& st = s.state;
  st.payment = store(s, Number(st.balanceCents) + st.payment);
  check(s, Location::SettlePayment);
  st.totalPaidCents = store(s, Number(st.balanceCents) + st.totalPaidCents);
  check(s, Location::SettleTotalPaid);
  st.balanceCents = 0;
}

ProgramState runSchedule(Session& s) {
  CalculatorState& st = s.state;
  printScheduleHeader(s);
  st.balanceCents = store(s, Number(CentsPerDollar) * st.terms.principal);
  check(s, Location::ScheduleBalanceStart);
  st.interestToDateCents = 0;
  st.totalPaidCents = 0;
  st.linesOnPage = 0;
  st.payment = store(s, Number(CentsPerDollar) * st.payment);
  check(s, Location::SchedulePaymentCents);
  st.modeKey = Text{};

  st.lastMonth = st.terms.months;
  st.month = 1;
  if (st.month > st.lastMonth) return ProgramState::Totals;
  for (;;) {
    computeMonth(s);
    if (!textsEqual(st.modeKey, TotalsOnly)) {
      printMonthRow(s);
      const bool paid = isEqual(s, st.balanceCents, 0);
      check(s, Location::PaidLoanTest);
      if (paid) {
        // The loop ends after the page break.
        st.month = st.terms.months;
        pageBreak(s);
      } else if (++st.linesOnPage >= SchedulePageRows) {
        pageBreak(s);
      }
    }
    // Stepping past the last month is tested before the step, so that a
    // 16-bit counter at 32767 does not wrap.
    if (st.month >= st.lastMonth) break;
    ++st.month;
  }
  return ProgramState::Totals;
}

}  // namespace qv
