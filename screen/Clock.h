#pragma once
// The local date and time, and the two clock texts of the title screen.
#include "base/Text.h"

namespace qv {

struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// MM-DD-YYYY
Text dateText(const LocalTime& now);
// HH:MM:SS, rounded to the second (hour 24 wraps to 0, the date never moves).
Text timeText(const LocalTime& now);

}  // namespace qv
