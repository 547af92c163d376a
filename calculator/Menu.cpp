// The main menu, the payment override and the restart prompt.
#include "calculator/LoanRules.h"
#include "calculator/Locations.h"
#include "calculator/Statements.h"

namespace qv {

ProgramState runMenu(Session& s) {
  TextScreen& screen = s.console.screen;
  // The top of the menu takes the payment in force; a pass after a choice
  // other than 1 to 4 starts at the heading line instead.
  if (!s.menuFromHeading) {
    savePayment(s.state, s.numbers.faults);
    endLine(screen);
  }
  s.menuFromHeading = false;
  printText(s.console, "ENTER YOUR NEXT ACTION PLEASE ::::::::  ");
  endLine(screen);
  endLine(screen);
  endLine(screen);
  for (const char* item : {"1. SHOW A MONTHLY ANALYSIS OF PRINCIPAL AND INTEREST",
                           "2. OVER RIDE THE CACLULATED MONTHLY PAYMENT", "3. START OVER",
                           "4. RETURN TO DOS PROMPT"}) {
    printText(s.console, item);
    endLine(screen);
  }
  endLine(screen);
  printText(s.console, "CHOICES ARE 1,2,3, OR 4.");
  endLine(screen);

  switch (storeMenuChoice(s.state, s.numbers.faults, inputNumber(s, ""))) {
    case 1: return ProgramState::Schedule;
    case 2: return ProgramState::Override;
    case 3: return ProgramState::RestartPrompt;
    case 4: return ProgramState::End;
    default: s.menuFromHeading = true; return ProgramState::Menu;
  }
}

ProgramState overridePayment(Session& s) {
  storePaymentOverride(s.state, s.numbers.faults,
                       inputNumber(s, "INPUT THE MONTHLY PAYMENT PLEASE  $ "));
  return ProgramState::Menu;
}

ProgramState showRestartPrompt(Session& s) {
  TextScreen& screen = s.console.screen;
  endLine(screen);
  printText(s.console, repeatChar(80, BoxCode::LowLine, Location::RestartUnderline));
  endLine(screen);
  tabToColumn(screen, 27);
  printText(s.console, " <R>estart  <D>os");
  endLine(screen);
  for (;;) {
    s.state.promptKey = waitForKeyText(s.console);
    const Text& key = s.state.promptKey;
    if (textsEqual(key, "R") || textsEqual(key, "r")) {
      // A start over from the very beginning: a new reset, then the title.
      resetProgramState(s);
      return ProgramState::Title;
    }
    if (textsEqual(key, "D") || textsEqual(key, "d")) return ProgramState::End;
  }
}

}  // namespace qv
