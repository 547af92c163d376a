// The loan entry screen: the amount, the rate and the months, the summary
// line and the level monthly payment rounded up to the cent.
#include <cmath>

#include "calculator/Locations.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

constexpr double FirstRefusedAmount = 100000000;
constexpr double PercentPerYearToMonthlyFraction = 1200;
// The addend of the rounding to the cent: the 64-bit float nearest to 0.99.
constexpr double CentRoundingAddend = 0.99;
constexpr std::int16_t HeadingColumn = 24;
constexpr std::int16_t HeadingInnerWidth = 31;

void drawHeadingBox(Session& s) {
  TextScreen& screen = s.console.screen;
  const LocationNumber at = Location::EntryHeading;
  auto row = [&](std::int16_t r, std::int16_t left, const Text& inner, std::int16_t right) {
    moveCursor(screen, r, HeadingColumn, at);
    printText(s.console, boxRow(s, left, inner, right, at));
    endLine(screen);
  };
  const Text edge = repeatChar(screen, HeadingInnerWidth, BoxCode::Horizontal, at);
  row(2, BoxCode::TopLeft, edge, BoxCode::TopRight);
  row(3, BoxCode::Vertical, "       Loan Quorvandelite      ", BoxCode::Vertical);
  row(4, BoxCode::BottomLeft, edge, BoxCode::BottomRight);
}

}  // namespace

void checkPrincipal(Session& s) {
  LoanTerms& terms = s.state.terms;
  terms.principal = store(s, std::fabs(terms.principal));
  check(s, Location::PrincipalAbsolute);
  terms.principal = store(s, integerPart(terms.principal));
  check(s, Location::PrincipalWhole);
  const bool accepted = isLess(s, terms.principal, FirstRefusedAmount);
  check(s, Location::PrincipalLimit);
  if (accepted) return;
  printText(s.console, "SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE");
  endLine(s.console.screen);
  terms.principal = 0;
}

void showLoanSummary(Session& s) {
  const LoanTerms& terms = s.state.terms;
  clearScreen(s.console.screen);
  printText(s.console, " $   ");
  printNumber(s, terms.principal, Location::SummaryLine);
  printText(s.console, "FOR");
  printNumber(s, terms.months, Location::SummaryLine);
  printText(s.console, "MONTHS AT");
  printNumber(s, terms.annualRatePercent, Location::SummaryLine);
  printText(s.console, "PERCENT");
  endLine(s.console.screen);
  check(s, Location::SummaryLine);

  const bool paymentSaved = !isEqual(s, s.state.savedPayment, 0);
  check(s, Location::SummaryPaymentTest);
  if (!paymentSaved) return;
  printText(s.console, "        MONTHLY PAYMENT IS $ ");
  printNumber(s, s.state.savedPayment, Location::SummaryPaymentLine);
  endLine(s.console.screen);
  check(s, Location::SummaryPaymentLine);
}

void computePayment(Session& s) {
  CalculatorState& st = s.state;
  const LoanTerms& terms = st.terms;
  st.growthFactor = store(s, raisePower(s.console.screen, Number(1) + terms.monthlyRate,
                                        terms.months, Location::GrowthFactor));
  check(s, Location::GrowthFactor);

  // The divisor first, then the product from left to right, then the quotient.
  const Number divisor = Number(st.growthFactor) - 1;
  const Number product = Number(terms.monthlyRate) * terms.principal * st.growthFactor;
  st.payment = store(s, product / divisor);
  check(s, Location::Payment);

  // Up to the next whole cent, unless the excess is below 0.01 cent.
  st.payment = store(s, integerPart(Number(CentsPerDollar) * st.payment + CentRoundingAddend));
  check(s, Location::PaymentCents);
  st.payment = store(s, Number(st.payment) / CentsPerDollar);
  check(s, Location::PaymentDollars);
}

ProgramState enterLoanTerms(Session& s) {
  TextScreen& screen = s.console.screen;
  LoanTerms& terms = s.state.terms;
  clearScreen(screen);
  resetProgramState(s);
  hideKeyLine(screen);
  setColors(screen, colorNumber(PcColor::White), colorNumber(PcColor::Blue),
            colorNumber(PcColor::Green), Location::EntryColors);
  clearScreen(screen);
  drawHeadingBox(s);
  endLine(screen);
  printText(s.console, repeatChar(screen, 80, BoxCode::LowLine, Location::EntryUnderline));
  endLine(screen);
  endLine(screen);

  for (bool refused = true; refused;) {
    terms.principal = store(s, readNumber(s, "AMOUNT OF THE LOAN   $ "));
    check(s, Location::AmountStored);
    checkPrincipal(s);
    refused = isEqual(s, terms.principal, 0);
    check(s, Location::PrincipalRefused);
  }

  terms.annualRatePercent = store(s, readNumber(s, "INTEREST RATE %  "));
  check(s, Location::RateStored);
  terms.months = toInt16(s.numbers.faults, readNumber(s, "NUMBER OF MONTHS FINANCED  "));
  check(s, Location::MonthsConverted);
  terms.annualRatePercent = store(s, std::fabs(terms.annualRatePercent));
  check(s, Location::RateAbsolute);
  terms.monthlyRate = store(s, Number(terms.annualRatePercent) / PercentPerYearToMonthlyFraction);
  check(s, Location::MonthlyRate);

  showLoanSummary(s);
  computePayment(s);

  printText(s.console, "THE MONTHLY PAYMENT IS  $ ");
  printNumber(s, s.state.payment, Location::PaymentLine);
  endLine(screen);
  check(s, Location::PaymentLine);
  s.menuFromHeading = false;
  return ProgramState::Menu;
}

}  // namespace qv
