// The loan entry screen: the amount, the rate and the months, the summary
// line and the level monthly payment rounded up to the cent.
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "calculator/ScreenLayouts.h"
#include "calculator/ScreenTexts.h"
#include "calculator/Statements.h"

namespace qv {
namespace {

// Counts the columns between the side borders: the box's title is padded to exactly 31 characters,
// so a new title must keep that length or the right border shifts.
constexpr std::int16_t HeadingColumn = 24;
constexpr std::int16_t HeadingInnerWidth = 31;

void drawHeadingBox(Session& s) {
  TextScreen& screen = s.console.screen;
  const LocationNumber at = Location::EntryHeading;
  auto row = [&](std::int16_t r, std::int16_t left, const Text& inner, std::int16_t right) {
    moveCursor(screen, r, HeadingColumn, at);
    printText(s.console, boxRow(left, inner, right, at));
    endLine(screen);
  };
  const Text edge = repeatChar(HeadingInnerWidth, BoxCode::Horizontal, at);
  row(2, BoxCode::TopLeft, edge, BoxCode::TopRight);
  row(3, BoxCode::Vertical, "       Loan Quorvandelite      ", BoxCode::Vertical);
  row(4, BoxCode::BottomLeft, edge, BoxCode::BottomRight);
}

}  // namespace

// Shows the saved payment, not the one in force: the schedule reprints this heading on each page
// while it holds the payment in cents.
void showLoanSummary(Session& s) {
  const SummaryFigures summary = summaryFigures(s.state);
  clearScreen(s.console.screen);
  ConsolePrinter printer{s};
  printSummaryLine(printer, summary.principal, summary.months, summary.annualRatePercent);
  if (!hasSavedPayment(s.state, s.numbers.faults)) return;
  printSavedPaymentLine(printer, summary.savedPayment);
}

ProgramState enterLoanTerms(Session& s) {
  TextScreen& screen = s.console.screen;
  CalculatorState& state = s.state;
  ArithmeticFaults& faults = s.numbers.faults;
  clearScreen(screen);
  // Overwrites the state in place, so the references above stay valid; after the prompts it would
  // wipe their answers.
  resetProgramState(s);
  // Kept on purpose though the key line is never shown, so there is nothing to hide.
  hideKeyLine(screen);
  setColors(screen, colorNumber(PcColor::White), colorNumber(PcColor::Blue),
            colorNumber(PcColor::Green), Location::EntryColors);
  clearScreen(screen);
  drawHeadingBox(s);
  endLine(screen);
  printText(s.console, repeatChar(80, BoxCode::LowLine, Location::EntryUnderline));
  endLine(screen);
  endLine(screen);

  // Zero is asked for again without a message. A typed 0.5 becomes 0 and repeats; 99999999.5
  // becomes 99999999 and passes.
  for (bool askAgain = true; askAgain;) {
    const AmountVerdict verdict =
        enterAmount(state, faults, inputNumber(s, "AMOUNT OF THE LOAN   $ "));
    if (verdict == AmountVerdict::TooLarge) {
      printText(s.console, Text(AmountTooLargeText));
      endLine(screen);
    }
    askAgain = verdict != AmountVerdict::Accepted;
  }
  enterRate(state, faults, inputNumber(s, "INTEREST RATE %  "));
  enterMonths(state, faults, inputNumber(s, "NUMBER OF MONTHS FINANCED  "));
  // Must precede the summary, which prints the rate made positive: -9 shows as 9 and gives 0.0075
  // a month.
  deriveMonthlyRate(state, faults);

  // Drawn before the payment is computed, so an arithmetic error there stops the program below the
  // terms.
  showLoanSummary(s);
  computePayment(state, faults);

  const Figure payment = paymentFigure(state);
  printText(s.console, ScreenText::PaymentLine);
  printValue(s, payment.value, payment.location);
  endLine(screen);
  check(s, payment.location);
  // Makes the menu start at its top, where it saves the payment just computed.
  s.menuFromHeading = false;
  return ProgramState::Menu;
}

}  // namespace qv
