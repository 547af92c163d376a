/*
 * Prints a number's text as one print item, or records its fault for a later check to raise.
 */
#include "calculator/PrintNumber.h"

#include "numbers/NumberText.h"

namespace qv {

void printNumber(Console& console, ArithmeticFaults& faults, Number value,
                 LocationNumber location) {
  if (value.fault() != 0) {
    faults.record(static_cast<ErrorNumber>(value.fault()));
    return;
  }
  printText(console, numberText(value.value(), location));
}

}  // namespace qv
