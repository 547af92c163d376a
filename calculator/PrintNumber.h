#pragma once
// A number printed as one item of a print statement.
#include "numbers/ArithmeticFaults.h"
#include "numbers/Number.h"
#include "screen/Console.h"

namespace qv {

// printText(numberText(value)). A value that carries a fault records it and
// prints nothing; the statement's check point then raises it.
void printNumber(Console& console, ArithmeticFaults& faults, Number value, LocationNumber location);

}  // namespace qv
