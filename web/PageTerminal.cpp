#include "web/PageTerminal.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>

#include "screen/BreakFlag.h"
#include "screen/CodePage437Glyphs.h"
#include "screen/TextAttribute.h"

// The page's side (web/site/page-library.js).
extern "C" {
void qv_page_draw(const std::uint32_t* cells, int cursorRow, int cursorColumn, int cursorShown,
                  int border);
int qv_page_next_key();
int qv_page_take_break();
void qv_page_discard_keys();
void qv_page_beep();
}

namespace qv {
namespace {

// The shortest sleep worth giving the browser: a timer is not much finer.
constexpr double SleepSliceMs = 10;
// How often a wait for a key looks at the page's keys again.
constexpr unsigned KeyWaitMs = 8;

// Moves the page's keys into the queue and raises the break flag for a
// Ctrl+C; tells whether a key came.
bool takePageKeys(KeyQueue& keys) {
  bool got = false;
  for (int key; (key = qv_page_next_key()) >= 0; got = true)
    keys.push_back(Key{static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>(key >> 8)});
  if (qv_page_take_break() != 0) BreakFlag::raise();
  return got;
}

}  // namespace

void PageTerminal::present(const TextScreen& screen, bool cursorShown) {
  draw(screen, cursorShown, screen.currentColors.border);
}

void PageTerminal::presentLast(const TextScreen& screen) {
  draw(screen, true, colorNumber(PcColor::Black));
}

void PageTerminal::draw(const TextScreen& screen, bool cursorShown, std::uint8_t border) {
  std::size_t i = 0;
  for (const ScreenRow& row : screen.cells)
    for (const ScreenCell& cell : row)
      cells_[i++] =
          static_cast<std::uint32_t>(CodePage437Glyphs[cell.character]) << 8 | cell.cellAttribute;
  qv_page_draw(cells_.data(), screen.cursorRow, screen.cursorColumn, cursorShown ? 1 : 0, border);
}

void PageTerminal::waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) {
  if (takePageKeys(keys)) return;
  if (mode == WaitMode::Poll) {
    const double now = emscripten_get_now();
    pollsDue_ = std::max(pollsDue_, now) + static_cast<double>(timeout.count());
    if (pollsDue_ - now >= SleepSliceMs) {
      emscripten_sleep(static_cast<unsigned>(pollsDue_ - now));
      takePageKeys(keys);
    }
    return;
  }
  for (;;) {
    if (mode == WaitMode::UntilKeyOrBreak && BreakFlag::isRaised()) return;
    emscripten_sleep(KeyWaitMs);
    if (takePageKeys(keys)) return;
  }
}

void PageTerminal::discardInput() { qv_page_discard_keys(); }

void PageTerminal::beep() { qv_page_beep(); }

LocalTime PageTerminal::localTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace qv
