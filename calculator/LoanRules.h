#pragma once
// The loan's rules, computed with no screen: the entry of the terms, the
// payment, the menu's stores, the month step and the totals. The screens call
// them statement by statement; any other front end calls the same functions
// in the same order and gets the same figures and the same run-time errors.
//
// Each function works on the calculator's variables and the fault state, and
// ends each of its statements with that statement's check point: a fault
// raises RuntimeErrorRaised with its error and location number (Locations.h).
// A typed number is read as the prompts read it, by parseNumber
// (numbers/NumberReader.h); an error's text is errorStopText
// (base/ErrorStopText.h).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "calculator/CalculatorState.h"
#include "numbers/ArithmeticFaults.h"
#include "numbers/FigureText.h"
#include "numbers/MaskedNumberText.h"
#include "numbers/Number.h"
#include "numbers/NumberText.h"

namespace qv {

constexpr double CentsPerDollar = 100;

// What the entry screen prints when it refuses an amount.
constexpr std::string_view AmountTooLargeText = "SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE";

// A value printed straight from its computation, and the location of the
// statement that prints it.
struct Figure {
  Number value;
  LocationNumber location;
};

// The figure's free text; a fault it carries raises its error at the
// figure's location, as the check point of its print statement does.
Text figureText(const Figure& figure);

// --- Loan entry, in this order: amount (until accepted), rate, months, then
// the monthly rate ---

enum class AmountVerdict : std::uint8_t {
  Accepted,
  Zero,      // asked for again
  TooLarge,  // AmountTooLargeText is shown, then asked for again
};

// The typed amount becomes the principal: stored, made positive and whole,
// refused from 100000000 on (the principal is then 0); 0 is not accepted.
AmountVerdict enterAmount(CalculatorState& state, ArithmeticFaults& faults, Number typed);
// The typed rate, stored as typed.
void enterRate(CalculatorState& state, ArithmeticFaults& faults, Number typed);
// The typed months as a 16-bit integer, halves to even.
void enterMonths(CalculatorState& state, ArithmeticFaults& faults, Number typed);
// The rate made positive, and the monthly rate from it.
void deriveMonthlyRate(CalculatorState& state, ArithmeticFaults& faults);

// --- The payment ---

// Whether the saved payment is other than 0; the summary then shows it.
bool hasSavedPayment(CalculatorState& state, ArithmeticFaults& faults);
// The level monthly payment of the annuity formula, up to the next cent.
void computePayment(CalculatorState& state, ArithmeticFaults& faults);
// The payment as the payment line under the summary prints it.
Figure paymentFigure(const CalculatorState& state);

// The summary line's numbers, and the saved payment of the line under it.
struct SummaryFigures {
  Figure principal;
  Figure months;
  Figure annualRatePercent;
  Figure savedPayment;
};
SummaryFigures summaryFigures(const CalculatorState& state);

// --- The menu ---

// The top of the menu: the payment in force is saved for the totals.
void savePayment(CalculatorState& state, ArithmeticFaults& faults);
// The typed choice, stored; the action 1-4 it names, or 0 for none.
int storeMenuChoice(CalculatorState& state, ArithmeticFaults& faults, Number typed);
// The typed payment replaces the payment as it is: no rounding, no limit.
void storePaymentOverride(CalculatorState& state, ArithmeticFaults& faults, Number typed);

// --- The schedule, in cents ---
// Each month: stepMonth, then the row (storeShownValues, monthRowTexts) and
// endScheduleIfPaid, then nextMonth. After the last month come the totals.

// The balance and the payment in cents, the sums at 0, month 1 of the
// months; false when there is no month to run (months below 1).
bool startSchedule(CalculatorState& state, ArithmeticFaults& faults);
// One month: its interest in whole cents, the last month's payment, the
// sums and the balance; an overpaid balance is settled to 0.
void stepMonth(CalculatorState& state, ArithmeticFaults& faults);
// The month's balance and interests in dollars, as a row shows them.
void storeShownValues(CalculatorState& state, ArithmeticFaults& faults);

// The month step and the shown values by the general rules alone, without
// the shortcut that the two functions above take for whole cents; the tests
// hold the shortcut to them.
namespace schedule_detail {
void generalStepMonth(CalculatorState& state, ArithmeticFaults& faults);
void generalStoreShownValues(CalculatorState& state, ArithmeticFaults& faults);
}  // namespace schedule_detail
// The months after the current one (which has had its row and its paid
// test), as far as the shortcuts of stepMonth go (values far from the end
// of the 64-bit range, in whole cents or not), as the
// schedule runs them (nextMonth, stepMonth, storeShownValues,
// endScheduleIfPaid) at a fraction of the cost of calling each: the values
// stay in registers and the shown values are stored for the last month
// only, the only one whose shown values anything reads. Each month's row
// in cents goes into `rows`, until it is full; with no room at all, no
// row is kept and the months go on to the end (for the totals alone).
// The last month run is complete, for nextMonth and stepMonth to go on.
struct MonthInCents {
  std::int16_t month;
  double balanceCents;
  double monthInterestCents;
  double interestToDateCents;
};
struct MonthsRun {
  enum Outcome : std::uint8_t {
    Done,             // the last month is run
    RowsFull,         // `rows` is full
    LeftTheShortcut,  // the next month needs the general rules
  };
  Outcome outcome;
  std::size_t months;  // how many were run
  // How many of them, from the first, were run in whole cents: their
  // values are whole numbers below 2^53.
  std::size_t wholeMonths = 0;
};
MonthsRun runMonthsAhead(CalculatorState& state, ArithmeticFaults& faults,
                         std::span<MonthInCents> rows = {});

// Several loans' runMonthsAhead with no rows (for the totals alone), their
// months interleaved: a month waits for the one before it, and the other
// loans' months fill the wait. Each loan's values are what runMonthsAhead
// leaves; a fault raised by storing its last shown values is kept in
// `error` rather than thrown.
struct LoanRunAhead {
  CalculatorState* state = nullptr;
  ArithmeticFaults* faults = nullptr;
  MonthsRun run{MonthsRun::Done, 0};
  std::optional<RuntimeError> error;
  bool rowsInWholeCents = false;  // with rows (below)
};
// How many loans go side by side; a longer span is taken in groups.
inline constexpr std::size_t MonthsAheadTogether = 4;
void runMonthsAheadTogether(std::span<LoanRunAhead> loans);

// Where a loan run side by side records its months' rows in cents, a month
// at each index from 0, as runMonthsAhead records them: room for `room`.
struct MonthColumnsInCents {
  double* balance = nullptr;
  double* monthInterest = nullptr;
  double* interestToDate = nullptr;
  std::size_t room = 0;
};
// The same with each month's row recorded (`rows`, one for each loan): the
// months are runMonthsAhead's, each by the step that it takes; a loan with
// less room than months left runs none (its outcome RowsFull). A loan's
// rows are its `run.months` first, the months after its current one, and
// its `rowsInWholeCents` tells whether all of them are whole cents below
// 2^51 (storeShownValuesOfWholeCents's domain).
void runMonthsAheadTogether(std::span<LoanRunAhead> loans,
                            std::span<const MonthColumnsInCents> rows);

// Months' cents made their shown values in place, each row's three as
// storeShownValues stores them: the dollars whose texts the rows print.
// `inWholeCents`: every row is known to be in whole cents below 2^51, and
// is not tested again. `scratch` and `faults` serve the rows outside them.
void storeShownValuesInPlace(MonthColumnsInCents rows, std::size_t count, bool inWholeCents,
                             CalculatorState& scratch, ArithmeticFaults& faults);

// A paid balance ends the schedule after its row: true, and the month
// counter is set to the last month.
bool endScheduleIfPaid(CalculatorState& state, ArithmeticFaults& faults);
// On to the next month; false after the last one.
bool nextMonth(CalculatorState& state);

constexpr std::string_view MoneyMask = "########.##-";

// The texts of a row: the month in the free format, then the three shown
// values through MoneyMask (the mask is started anew). Fixed buffers: a long
// schedule writes its rows with no heap allocation.
struct MonthRowTexts {
  FigureText month;
  std::array<FigureText, 3> money;  // balance, month's interest, interest to date
};
MonthRowTexts monthRowTexts(const CalculatorState& state, MaskState& mask);
// The same texts written over those of `row`.
void writeMonthRowTexts(const CalculatorState& state, MaskState& mask, MonthRowTexts& row);

// --- The totals ---

struct TotalsFigures {
  Figure lastPayment;     // dollars, in extended precision
  Figure totalPayments;   // dollars, in extended precision
  Figure monthlyPayment;  // the saved payment
  Figure totalInterest;   // the last shown interest to date
};
TotalsFigures totalsFigures(const CalculatorState& state);

// The saved payment in force again, as the menu expects it.
void restorePayment(CalculatorState& state, ArithmeticFaults& faults);

}  // namespace qv
