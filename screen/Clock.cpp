/*
 * Formats a clock reading as fixed-width date and time texts, joined from zero-padded digit pairs.
 */
#include "screen/Clock.h"

#include <cstdio>

namespace qv {
namespace {

Text twoDigits(int value) {
  char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

}  // namespace

Text dateText(const LocalTime& now) {
  const Text century = now.year < 2000 ? "19" : "20";
  return twoDigits(now.month) + "-" + twoDigits(now.day) + "-" + century +
         twoDigits(now.year % 100);
}

Text timeText(const LocalTime& now) {
  // Each carry is taken before the remainders below: 23:59:59 with 50 hundredths makes second 60,
  // minute 60, hour 0, so 00:00:00.
  int second = now.second + (now.hundredths >= 50 ? 1 : 0);
  int minute = now.minute + second / 60;
  int hour = (now.hour + minute / 60) % 24;
  second %= 60;
  minute %= 60;
  return twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second);
}

}  // namespace qv
