// The print statement's number: the free text as one item of the line.
#include <gtest/gtest.h>

#include <cstdint>

#include "calculator/PrintNumber.h"
#include "screen/HeadlessTerminal.h"

namespace qv::testing {
namespace {

TEST(PrintNumber, PrintsTheFreeTextAsOneItem) {
  HeadlessTerminal terminal;
  Console console(terminal);
  ArithmeticFaults faults;
  printText(console, "FOR");
  printNumber(console, faults, static_cast<std::int16_t>(36), 1);
  printText(console, "MONTHS AT");
  EXPECT_EQ(rowText(console.screen, 1).substr(0, 16), "FOR 36 MONTHS AT");
  // A number that does not fit in the rest of the row starts the next one.
  moveCursor(console.screen, 5, 75, 0);
  printNumber(console, faults, 1234.56, 1);
  EXPECT_EQ(rowText(console.screen, 5).substr(74), Text(6, ' '));
  EXPECT_EQ(rowText(console.screen, 6).substr(0, 9), " 1234.56 ");
  EXPECT_EQ(faults.pendingError, 0);
}

TEST(PrintNumber, CarriedFaultIsRecordedAndNothingIsPrinted) {
  HeadlessTerminal terminal;
  Console console(terminal);
  ArithmeticFaults faults;
  printNumber(console, faults, Number(1) / 0, 1);
  EXPECT_EQ(faults.pendingError, 11);
  EXPECT_EQ(rowText(console.screen, 1), Text(80, ' '));
  EXPECT_EQ(console.screen.cursorColumn, 1);
}

}  // namespace
}  // namespace qv::testing
