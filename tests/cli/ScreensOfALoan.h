#pragma once
// One loan typed into the full-screen calculator on the headless terminal,
// and what its screens showed: the refusal or the error stop, the payment
// line, the schedule's heading, every block of rows a wait showed, and the
// totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/ScreenRecorder.h"

namespace qv::testing {

inline constexpr const char* AmountPrompt = "AMOUNT OF THE LOAN   $ ?";
inline constexpr const char* HeadingRow = "MONTH    BALANCE       MONTH     TO-DATE";
inline constexpr const char* PressAnyKey = "PRESS ANY KEY TO CONTINUE";
inline constexpr const char* FirstTotal = "LAST PAYMENT EQUALS  ";

struct LoanTexts {
  std::string amount, rate, months;
  std::optional<std::string> payment;
};

inline std::string describe(const LoanTexts& loan) {
  return loan.amount + "," + loan.rate + "," + loan.months +
         (loan.payment ? "," + *loan.payment : "");
}

enum class Kind { AmountBelowOne, AmountTooLarge, Stopped, Figures };

struct Shown {
  Kind kind = Kind::Figures;
  std::string errorText;                         // the error stop's line, trimmed
  std::string paymentLine;                       // the payment screen's row 2
  std::vector<std::string> heading;              // the schedule's heading rows
  std::vector<std::vector<std::string>> blocks;  // the table rows each wait showed
  bool everyRowSeen = true;                      // no page scrolled its first rows away
  std::vector<std::string> totals;               // the four totals rows
};

inline std::vector<std::string> tableRows(const std::vector<std::string>& lines,
                                          bool& headingSeen) {
  std::size_t from = 0;
  headingSeen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == HeadingRow) {
      from = i + 1;
      headingSeen = true;
      break;
    }
  }
  std::vector<std::string> rows;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i].rfind("Error ", 0) == 0) break;
    rows.push_back(lines[i]);
  }
  return rows;
}

inline std::vector<std::string> headingOf(const std::vector<std::string>& lines) {
  std::vector<std::string> heading;
  for (const std::string& line : lines) {
    heading.push_back(line);
    if (line == HeadingRow) return heading;
  }
  return {};
}

inline Shown runOnScreens(const LoanTexts& loan, int months) {
  Shown shown;
  // The amount alone first: the entry screen may ask for it again.
  const ScreensRun amountOnly = runScreens(" " + loan.amount + "\r", 0);
  if (amountOnly.ended) {
    shown.kind = Kind::Stopped;
    shown.errorText = amountOnly.finalScreen.back();
    return shown;
  }
  const std::vector<std::string>& entry = amountOnly.finalScreen;
  if (entry.size() > 9 && entry[9] == "SORRY I JUST CAN'T PRINT A NUMBER THAT LARGE") {
    shown.kind = Kind::AmountTooLarge;
    return shown;
  }
  if (entry.size() > 9 && entry[9].rfind(AmountPrompt, 0) == 0) {
    shown.kind = Kind::AmountBelowOne;
    return shown;
  }

  const std::string entryKeys = " " + loan.amount + "\r" + loan.rate + "\r" + loan.months + "\r";
  std::string keys = entryKeys;
  if (loan.payment) keys += "2\r" + *loan.payment + "\r";
  keys += "1\r";
  const int pages = months > 0 ? months / 18 + 3 : 2;
  const ScreensRun run = runScreens(keys, pages);
  if (run.screensAtKeys.size() > entryKeys.size()) {
    const std::vector<std::string>& menu = run.screensAtKeys[entryKeys.size()];
    if (menu.size() > 1) shown.paymentLine = menu[1];
  }
  bool headingFound = false;
  auto takePage = [&](const std::vector<std::string>& lines) {
    if (!headingFound) {
      shown.heading = headingOf(lines);
      headingFound = !shown.heading.empty();
    }
    bool headingSeen = false;
    std::vector<std::string> rows = tableRows(lines, headingSeen);
    if (!headingSeen) shown.everyRowSeen = false;
    if (!rows.empty()) shown.blocks.push_back(std::move(rows));
  };
  for (std::size_t k = keys.size(); k < run.screensAtKeys.size(); ++k) {
    const std::vector<std::string>& lines = run.screensAtKeys[k];
    takePage(lines);
    const auto press = std::find(lines.begin(), lines.end(), PressAnyKey);
    if (press != lines.end()) {
      const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind(FirstTotal, 0) == 0;
      });
      shown.totals.assign(first, first + 4);
      return shown;
    }
  }
  EXPECT_TRUE(run.ended) << describe(loan) << ": the screens neither stopped nor showed totals";
  shown.kind = Kind::Stopped;
  shown.errorText = run.finalScreen.empty() ? "" : run.finalScreen.back();
  // The rows of the page the error stopped.
  if (run.screensAtKeys.size() > keys.size() || headingFound ||
      std::find(run.finalScreen.begin(), run.finalScreen.end(), HeadingRow) !=
          run.finalScreen.end())
    takePage(run.finalScreen);
  return shown;
}

}  // namespace qv::testing
