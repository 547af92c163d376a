#include "web/PageTerminal.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "screen/BreakFlag.h"
#include "screen/CodePage437Glyphs.h"
#include "screen/SystemClock.h"
#include "screen/TextAttribute.h"

// The page's side (web/site/page-library.js).
extern "C" {
void qv_page_draw(const std::uint32_t* characters, const std::uint8_t* foregrounds,
                  const std::uint8_t* backgrounds, const std::uint8_t* blinking, int rows,
                  int columns, int cursorRow, int cursorColumn, int cursorShown, int border);
// The size of the oldest piece of input waiting, or -1 when none waits;
// then its bytes.
int qv_page_input_size();
void qv_page_take_input(char* bytes);
void qv_page_discard_input();
void qv_page_beep();
}

namespace qv {
namespace {

// The shortest sleep worth giving the browser: a timer is not much finer.
constexpr double SleepSliceMs = 10;
// How often a wait for a key looks at the page's keys again.
constexpr unsigned KeyWaitMs = 8;

// What a terminal's line discipline keeps from the program: its interrupt
// character, Ctrl+C, is the break, and its suspend character, Ctrl+Z, stops
// the program, which a page cannot: it is dropped.
constexpr char InterruptByte = 'C' & 0x1F;
constexpr char SuspendByte = 'Z' & 0x1F;

}  // namespace

bool PageTerminal::takePageInput(KeyQueue& keys) {
  const std::size_t before = keys.size();
  for (int size; (size = qv_page_input_size()) >= 0;) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    qv_page_take_input(bytes.data());
    std::string forProgram;
    for (const char b : bytes) {
      if (b == InterruptByte) {
        BreakFlag::raise();
      } else if (b != SuspendByte) {
        forProgram += b;
      }
    }
    decoder_.feed(forProgram, inputClock_, keys);
    inputClock_ += EscapeWait;
    decoder_.tick(inputClock_, keys);
  }
  return keys.size() > before;
}

void PageTerminal::present(const TextScreen& screen, bool cursorShown) {
  draw(screen, cursorShown, screen.currentColors.border);
}

void PageTerminal::presentLast(const TextScreen& screen) {
  draw(screen, true, colorNumber(PcColor::Black));
}

void PageTerminal::draw(const TextScreen& screen, bool cursorShown, std::uint8_t border) {
  std::size_t i = 0;
  for (const ScreenRow& row : screen.cells) {
    for (const ScreenCell& cell : row) {
      characters_[i] = CodePage437Glyphs[cell.character];
      foregrounds_[i] = foregroundOf(cell.cellAttribute);
      backgrounds_[i] = backgroundOf(cell.cellAttribute);
      blinking_[i] = blinksIn(cell.cellAttribute) ? 1 : 0;
      ++i;
    }
  }
  qv_page_draw(characters_.data(), foregrounds_.data(), backgrounds_.data(), blinking_.data(),
               ScreenRows, ScreenColumns, screen.cursorRow, screen.cursorColumn,
               cursorShown ? 1 : 0, border);
}

void PageTerminal::waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) {
  if (takePageInput(keys)) return;
  if (mode == WaitMode::Poll) {
    const double now = emscripten_get_now();
    pollsDue_ = std::max(pollsDue_, now) + static_cast<double>(timeout.count());
    if (pollsDue_ - now >= SleepSliceMs) {
      emscripten_sleep(static_cast<unsigned>(pollsDue_ - now));
      takePageInput(keys);
    }
    return;
  }
  for (;;) {
    if (mode == WaitMode::UntilKeyOrBreak && BreakFlag::isRaised()) return;
    emscripten_sleep(KeyWaitMs);
    if (takePageInput(keys)) return;
  }
}

void PageTerminal::discardInput() { qv_page_discard_input(); }

void PageTerminal::beep() { qv_page_beep(); }

LocalTime PageTerminal::localTime() { return systemLocalTime(); }

}  // namespace qv
