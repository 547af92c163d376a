/*
 * Names the calculator's screen from the terminal emulator's text and cursor. Classification first
 * rules out an ended program and a terminal that is too small, then lets the cursor decide: shown
 * means a line is being typed and its prompt is matched, hidden means a wait for one key and fixed
 * lines are looked for. LineMemory carries the last prompt from one classification to the next, so
 * the caller has to hand in the same object. The remaining functions look for single notices or
 * turn the whole terminal into text.
 */
#include "tests/soak/SoakScreens.h"

#include <array>
#include <regex>

namespace qv::soak {
namespace {

constexpr int AreaRows = 25;
constexpr int AreaColumns = 80;

constexpr std::string_view TitlePrompt = "Press SPACEBAR to continue or the X Key to EXIT";
constexpr std::string_view TotalsWait = "PRESS ANY KEY TO CONTINUE";
constexpr std::string_view RestartLine = "<R>estart  <D>os";
constexpr std::string_view SmallNotice = "Quorvandelite";

struct Prompt {
  Screen screen;
  std::string_view text;  // with the line editor's "? "
};
// Longest first: the menu's bare "? " would match the start of no other.
constexpr std::array<Prompt, 5> Prompts = {{
    {Screen::Override, "INPUT THE MONTHLY PAYMENT PLEASE  $ ? "},
    {Screen::Months, "NUMBER OF MONTHS FINANCED  ? "},
    {Screen::Amount, "AMOUNT OF THE LOAN   $ ? "},
    {Screen::Rate, "INTEREST RATE %  ? "},
    {Screen::Menu, "? "},
}};

// Strips spaces only, not tabs. The npos test guards the substr, which would throw for an empty or
// all-blank text.
std::string trimmed(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  const std::size_t begin = text.find_first_not_of(' ');
  return end == std::string::npos ? std::string{} : text.substr(begin, end - begin + 1);
}

Screen typingScreen(const ProgramArea& area, LineMemory& memory) {
  const int row = area.cursorRow();
  const int column = area.cursorColumn();
  // On a larger terminal the cursor may stand in the margin around the area. No prompt row can be
  // read there, so the remembered prompt decides.
  if (row < 1 || row > AreaRows) return memory.prompt.value_or(Screen::TypingElsewhere);
  const std::string line = area.text(row, 1, AreaColumns);
  for (const Prompt& prompt : Prompts) {
    if (!line.starts_with(prompt.text)) continue;
    // The rate prompt has 19 characters, so a fresh line has the cursor at column 20 and only
    // blanks after the prompt. Both must hold before the memory is overwritten.
    const int length = static_cast<int>(prompt.text.size());
    // Nothing typed yet: a line that has just begun.
    if (column == length + 1 && trimmed(line.substr(prompt.text.size())).empty()) {
      memory.prompt = prompt.screen;
      return prompt.screen;
    }
    // Once something is typed, the memory outranks the match: a typed "? " at the start of a row
    // would otherwise pass for the menu. The match counts only when nothing is remembered yet.
    return memory.prompt.value_or(prompt.screen);
  }
  return memory.prompt.value_or(Screen::TypingElsewhere);
}

// With the cursor hidden the program waits for one key. The schedule's pages
// and the title start on a cleared screen, so the restart line anywhere
// means the restart prompt (typed control codes may have moved it up), and
// after it the totals' last line means the totals.
Screen waitingScreen(const ProgramArea& area) {
  if (area.text(21, 15, static_cast<int>(TitlePrompt.size())) == TitlePrompt) return Screen::Title;
  // Remembered instead of returned at once, because the restart line may stand on a lower row and
  // takes precedence.
  bool totals = false;
  // Both lines start at a fixed column, but old text may follow them.
  for (int row = 1; row <= AreaRows; ++row) {
    if (area.text(row, 28, static_cast<int>(RestartLine.size())) == RestartLine)
      return Screen::RestartPrompt;
    totals = totals || area.text(row, 1, static_cast<int>(TotalsWait.size())) == TotalsWait;
  }
  // The page break has no text of its own to test here; it is what remains when no other line is
  // found.
  return totals ? Screen::Totals : Screen::PageBreak;
}

}  // namespace

std::string_view screenName(Screen screen) {
  constexpr std::string_view Names[ScreenCount] = {"title",
                                                   "amount prompt",
                                                   "rate prompt",
                                                   "months prompt",
                                                   "menu",
                                                   "override",
                                                   "typing, prompt out of view",
                                                   "page break",
                                                   "totals",
                                                   "restart prompt",
                                                   "small terminal",
                                                   "ended"};
  return Names[static_cast<std::size_t>(screen)];
}

bool isTyping(Screen screen) {
  switch (screen) {
    case Screen::Amount:
    case Screen::Rate:
    case Screen::Months:
    case Screen::Menu:
    case Screen::Override:
    case Screen::TypingElsewhere: return true;
    default: return false;
  }
}

ProgramArea::ProgramArea(const e2e::PtySession& session)
    : session_(session), fits_(session.rows() >= AreaRows && session.columns() >= AreaColumns) {
  // Centres the area, rounding down: 30 rows by 100 columns give offsets 2 and 10, so area cell
  // (1, 1) is terminal cell (3, 11). The session is held by reference and must outlive this
  // object.
  if (fits_) {
    top_ = (session.rows() - AreaRows) / 2;
    left_ = (session.columns() - AreaColumns) / 2;
  }
}

std::string ProgramArea::text(int row, int column, int length) const {
  return session_.text(row + top_, column + left_, length);
}

std::string ProgramArea::trimmedRow(int row) const { return trimmed(text(row, 1, AreaColumns)); }

// Not clamped: a cursor in the margin gives values below 1 or beyond the area's size.
int ProgramArea::cursorRow() const { return session_.cursorRow() - top_; }
int ProgramArea::cursorColumn() const { return session_.cursorColumn() - left_; }

Screen classify(const e2e::PtySession& session, LineMemory& memory) {
  if (session.exited()) return Screen::Ended;
  const ProgramArea area(session);
  // The offsets are still 0 in a terminal that does not fit, so text read through the area would
  // mean nothing.
  if (!area.fits()) return Screen::SmallTerminal;
  if (session.cursorVisible()) return typingScreen(area, memory);
  return waitingScreen(area);
}

bool showsTitle(const e2e::PtySession& session) {
  const ProgramArea area(session);
  return area.fits() && area.text(21, 15, static_cast<int>(TitlePrompt.size())) == TitlePrompt;
}

bool showsSmallTerminalNotice(const e2e::PtySession& session) {
  // The notice starts with the program's name (shortened in a window
  // narrower than it) and never reaches the last column.
  const int length = std::min(static_cast<int>(SmallNotice.size()), session.columns() - 1);
  // Read at the terminal's own corner, not through the area. With 10 columns, 9 characters are
  // compared; from 14 columns on, all 13.
  return session.text(1, 1, length) == SmallNotice.substr(0, static_cast<std::size_t>(length));
}

std::optional<std::string> errorStopMessage(const e2e::PtySession& session) {
  // Static, so the pattern is compiled once. Rows are searched one by one, so a message must stand
  // whole on one row, trailing blank included.
  static const std::regex Message("Error [0-9]+  at pgm-ctr: [0-9]+ ");
  for (int row = 1; row <= session.rows(); ++row) {
    const std::string line = session.rowText(row);
    std::smatch found;
    if (std::regex_search(line, found, Message)) return found.str();
  }
  return std::nullopt;
}

std::string snapshot(const e2e::PtySession& session) {
  std::string all;
  for (int row = 1; row <= session.rows(); ++row) all += session.rowText(row) + '\n';
  all += std::to_string(session.cursorRow()) + ',' + std::to_string(session.cursorColumn()) +
         (session.cursorVisible() ? " shown" : " hidden");
  return all;
}

std::string screenDump(const e2e::PtySession& session) {
  std::string dump;
  for (int row = 1; row <= session.rows(); ++row) {
    const std::string number = std::to_string(row);
    // Right-aligns the row number in three places: 7 gets two blanks, 25 gets one. The min keeps
    // the unsigned subtraction from wrapping for longer numbers.
    dump += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + " |" +
            session.rowText(row) + "|\n";
  }
  dump += "cursor " + std::to_string(session.cursorRow()) + "," +
          std::to_string(session.cursorColumn()) +
          (session.cursorVisible() ? ", shown" : ", hidden");
  return dump + '\n';
}

}  // namespace qv::soak
