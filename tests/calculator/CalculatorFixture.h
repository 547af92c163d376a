#pragma once
// Runs the whole calculator on the headless terminal with a key script, and
// gives the screen to look at afterwards.
#include <gtest/gtest.h>

#include <string>

#include "calculator/Calculator.h"
#include "keyboard/ScanCodes.h"
#include "screen/BreakFlag.h"
#include "screen/HeadlessTerminal.h"

namespace qv::testing {

enum class Outcome { NotRun, Ended, WaitingForKeys };

class CalculatorRun {
 public:
  CalculatorRun() { BreakFlag::take(); }
  // Every scenario checks the premise that lets a window of 80x24 run the
  // program: row 25 never shows anything but blanks, at no wait and not at
  // the end.
  ~CalculatorRun() {
    BreakFlag::take();
    EXPECT_FALSE(terminal_.bottomRowEverShown()) << "row 25 showed something at a wait";
    EXPECT_EQ(rowText(console_.screen, ScreenRows), Text(ScreenColumns, ' '))
        << "row 25 at the end";
  }

  HeadlessTerminal& script() { return terminal_; }

  // Runs until the program ends or waits for a key the script doesn't have.
  Outcome run() {
    try {
      runCalculator(console_);
    } catch (const ProgramEnd&) {
      outcome_ = Outcome::Ended;
    } catch (const ScriptExhausted&) {
      outcome_ = Outcome::WaitingForKeys;
    }
    return outcome_;
  }

  const TextScreen& screen() const { return console_.screen; }
  // A row's characters with the trailing blanks removed.
  std::string row(int r) const {
    std::string text = rowText(console_.screen, r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::uint8_t attribute(int r, int c) const { return console_.screen.at(r, c).cellAttribute; }

 private:
  HeadlessTerminal terminal_;
  Console console_{terminal_};
  Outcome outcome_ = Outcome::NotRun;
};

// Enter, as typed.
inline constexpr const char* Enter = "\r";

// Space at the title, then the three answers of the entry screen.
inline std::string loan(const std::string& amount, const std::string& rate,
                        const std::string& months) {
  return " " + amount + Enter + rate + Enter + months + Enter;
}

}  // namespace qv::testing
