#pragma once
// Random loans as a user would type them: mostly ordinary, some with an
// override, and some of every kind the screens treat apart (negative and
// fractional inputs, the reader's other forms, refusals, error stops, the
// longest schedules).
#include <random>
#include <string>
#include <utility>

#include "tests/cli/ScreensOfALoan.h"

namespace qv::testing {

class LoanMaker {
 public:
  explicit LoanMaker(unsigned seed) : random_(seed) {}

  std::pair<LoanTexts, int> next() {
    LoanTexts loan;
    loan.amount = pick({"10000", "-2500.75", "0.4", "100000000", "99999999.9", "&H2710", "1E4",
                        "999E306", "250000", ".5E3"},
                       10, wholeOrCents(1, 400000));
    loan.rate = pick({"0", "-8", "12.5", "1E3", "100", ".25", "&HA"}, 12, wholeOrCents(0, 20));
    const int months =
        chance(30) ? pickInt({-12, 0, 1, 1000, 1003, 32767, 40000, -32768}) : 1 + below(480);
    loan.months = chance(25) ? std::to_string(months) + ".5" : std::to_string(months);
    if (chance(25))
      loan.payment =
          pick({"0", "-50", "100.005", "99E305", "-.5", "-99E305"}, 10, wholeOrCents(0, 5000));
    return {loan, months};
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  int pickInt(std::initializer_list<int> values) {
    return *(values.begin() + below(static_cast<int>(values.size())));
  }
  std::string wholeOrCents(int low, int high) {
    std::string whole = std::to_string(low + below(high - low + 1));
    if (chance(50)) return whole;
    const int cents = below(1000);
    return whole + "." + (cents < 100 ? "0" : "") + (cents < 10 ? "0" : "") + std::to_string(cents);
  }
  std::string pick(std::initializer_list<const char*> odd, int percent, std::string usual) {
    if (!chance(percent)) return usual;
    return *(odd.begin() + below(static_cast<int>(odd.size())));
  }

  std::mt19937 random_;
};

}  // namespace qv::testing
