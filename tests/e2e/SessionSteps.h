#pragma once
// Steps that whole-session tests share: typing a line and waiting for its
// row or for a whole screen, waiting on conditions that no output
// announces, the state of the process, and what every end must leave
// behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/e2e/Glyphs.h"
#include "tests/e2e/ProgramSession.h"
#include "tests/e2e/ScreenFixture.h"

namespace qv::e2e {

constexpr const char* EnterKey = "\r";
constexpr const char* BackspaceKey = "\x7f";  // what a terminal's Backspace key sends
constexpr const char* BreakKey = "\x03";      // Ctrl+C
constexpr const char* SuspendKey = "\x1a";    // Ctrl+Z

inline bool rowStartsWith(const PtySession& session, int row, const std::string& text) {
  return session.text(row, 1, static_cast<int>(codePoints(text).size())) == text;
}

// Waits for a condition that may come true without any output (a process
// stopping, for one): looks again every few milliseconds until the deadline.
inline bool waitQuietly(PtySession& session, const std::function<bool()>& condition,
                        milliseconds timeout = DefaultTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!session.waitUntil(condition, milliseconds{5})) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  return true;
}

// The state letter of /proc/<pid>/stat: R, S, T (stopped), Z, ...; '?' once
// the process is gone.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The terminal after the program has ended (or stopped) and left it to the
// shell: the cursor shown, never the alternate screen, the user's modes.
inline void expectTerminalPutBack(const PtySession& session) {
  EXPECT_TRUE(session.cursorVisible()) << "cursor left hidden";
  EXPECT_FALSE(session.altScreenEverUsed());
  const std::optional<termios> modes = session.currentModes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_TRUE(sameModes(*modes, session.modesAtStart())) << "terminal modes not put back";
}

// How a shell sees a program that an end signal ended.
inline std::string killedBy(int signal) { return describeWaitStatus(W_EXITCODE(0, signal)); }

// The end of a session: status 0 (or `status`) and the terminal put back.
inline void expectCleanEnd(PtySession& session, const std::string& status = "exit status 0") {
  EXPECT_EQ(describeWaitStatus(session.waitForExit()), status);
  expectTerminalPutBack(session);
}

// Ends the program from outside with SIGTERM: it puts the terminal back and
// then ends by that signal.
inline void terminate(PtySession& session) {
  session.sendSignal(SIGTERM);
  expectCleanEnd(session, killedBy(SIGTERM));
}

// After a leaving clear: every cell blank in the terminal's own colours, the
// cursor shown in the top left.
inline void expectClearedInOwnColors(const PtySession& session) {
  int coloured = 0;
  for (int row = 1; row <= session.rows(); ++row)
    for (int column = 1; column <= session.columns(); ++column) {
      const CellInfo cell = session.cell(row, column);
      if (cell.character != U' ' || !cell.defaultBackground) ++coloured;
    }
  EXPECT_EQ(coloured, 0) << "cells not blank in the terminal's own background";
  EXPECT_EQ(session.cursorRow(), 1);
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_TRUE(session.cursorVisible());
}

inline bool waitForTitleScreen(PtySession& session) {
  return session.waitUntil([&] { return showsTitle(session); });
}

// Sends keys and waits until `row` begins with `expected`.
inline ::testing::AssertionResult typeAndSee(PtySession& session, const std::string& keys, int row,
                                             const std::string& expected) {
  session.send(keys);
  if (session.waitUntil([&] { return rowStartsWith(session, row, expected); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "after " << ::testing::PrintToString(keys) << " row " << row << " shows |"
         << session.rowText(row) << "|, wanted it to start |" << expected << "|";
}

// Sends keys and waits until the screen is the fixture's.
inline ::testing::AssertionResult typeAndSeeScreen(PtySession& session, const std::string& keys,
                                                   const std::string& fixtureName) {
  const ScreenFixture fixture = loadFixture(fixtureName);
  session.send(keys);
  if (session.waitUntil([&] { return fixtureDifference(session, fixture).empty(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << ::testing::PrintToString(keys)
                                       << " the screen is not " << fixtureName << ":\n"
                                       << fixtureDifference(session, fixture);
}

// One step on the way to a screen: keys, then the row that shows they were
// taken.
struct Waypoint {
  std::string keys;
  int row;
  std::string expected;
};

// A screen of the program where it waits, and how to get there from the
// start. The loan is 1000 at 12 percent over 36 months: two full pages.
struct Place {
  const char* name;
  std::vector<Waypoint> path;
  bool typing;  // waiting in the line editor, not for a single key
};

inline const std::string RestartLine = std::string(26, ' ') + " <R>estart  <D>os";

inline std::vector<Waypoint> pathTo(std::initializer_list<Waypoint> tail, bool throughMenu) {
  std::vector<Waypoint> path = {{" ", 9, "AMOUNT OF THE LOAN   $ ? "}};
  if (throughMenu) path.push_back({"1000\r12\r36\r", 13, "? "});
  path.insert(path.end(), tail);
  return path;
}

inline const Place TitlePlace{"title", {}, false};
inline const Place AmountTyping{"amount half typed",
                                pathTo({{"12", 9, "AMOUNT OF THE LOAN   $ ? 12"}}, false), true};
inline const Place MenuPlace{"menu", pathTo({}, true), true};
inline const Place PageBreak{"page break", pathTo({{"1\r", 22, " 18 "}}, true), false};
inline const Place TotalsWait{
    "totals",
    pathTo({{"1\r", 22, " 18 "}, {" ", 22, " 36 "}, {" ", 12, "PRESS ANY KEY TO CONTINUE "}}, true),
    false};
inline const Place RestartPrompt{"restart prompt", pathTo({{"3\r", 17, RestartLine}}, true), false};

// Starts at the title screen and walks to `place`.
inline ::testing::AssertionResult goTo(PtySession& session, const Place& place) {
  if (!waitForTitleScreen(session))
    return ::testing::AssertionFailure()
           << "no title screen; row 21 |" << session.rowText(21) << "|";
  for (const Waypoint& step : place.path) {
    ::testing::AssertionResult taken = typeAndSee(session, step.keys, step.row, step.expected);
    if (!taken) return taken << " (on the way to the " << place.name << ")";
  }
  // The line editor shows the cursor once it waits; the single-key waits
  // hide it.
  if (!session.waitUntil([&] { return session.cursorVisible() == place.typing; }))
    return ::testing::AssertionFailure() << "the cursor is wrong at the " << place.name;
  return ::testing::AssertionSuccess();
}

// A screen as it stands, to compare with later. Where a hidden cursor
// stands is no one's business.
struct ScreenState {
  Picture characters, foreground, background;
  int cursorRow, cursorColumn;
  bool cursorShown;
};

inline ScreenState screenState(const PtySession& session) {
  return {picture(session),    foregroundMap(session), backgroundMap(session),
          session.cursorRow(), session.cursorColumn(), session.cursorVisible()};
}

// The row below the last row of `characters` with anything but blanks on
// it (1 when there is none): where the prompt goes after the end.
inline int rowBelowTheText(const Picture& characters) {
  for (int row = static_cast<int>(characters.size()); row >= 1; --row)
    if (codePoints(characters[row - 1]).find_first_not_of(U' ') != std::u32string::npos)
      return row + 1;
  return 1;
}

// The same screen after the program has ended there and handed it back: the
// cursor shown at the start of the row below the last row with text, the
// screen scrolled up once when that row is the last.
inline ScreenState leftForTheShell(ScreenState state) {
  const int rows = static_cast<int>(state.characters.size());
  state.cursorRow = rowBelowTheText(state.characters);
  state.cursorColumn = 1;
  state.cursorShown = true;
  if (state.cursorRow > rows) {
    const int columns = static_cast<int>(codePoints(state.characters.front()).size());
    for (Picture* map : {&state.characters, &state.foreground, &state.background})
      map->erase(map->begin());
    state.characters.push_back(blankRow(columns));
    state.foreground.push_back(std::string(static_cast<std::size_t>(columns), ' '));
    state.background.push_back(std::string(static_cast<std::size_t>(columns), '0'));
    state.cursorRow = rows;
  }
  return state;
}

inline std::string stateDifference(const ScreenState& actual, const ScreenState& wanted) {
  std::string difference = pictureDifference(actual.characters, wanted.characters) +
                           pictureDifference(actual.foreground, wanted.foreground) +
                           pictureDifference(actual.background, wanted.background);
  auto describe = [](const ScreenState& state) {
    return state.cursorShown ? "shown at " + std::to_string(state.cursorRow) + "," +
                                   std::to_string(state.cursorColumn)
                             : std::string("hidden");
  };
  if (describe(actual) != describe(wanted))
    difference += "cursor " + describe(actual) + ", wanted " + describe(wanted) + "\n";
  return difference;
}

inline bool sameScreen(const ScreenState& actual, const ScreenState& wanted) {
  return stateDifference(actual, wanted).empty();
}

}  // namespace qv::e2e
