#pragma once
// The web page's terminal: the screen model handed to the page's script
// cell by cell (code page 437 already as Unicode) with the border colour in
// force, and the keys the page collected. Its waits give the browser its
// turn through ASYNCIFY, so the calculator's blocking flow runs unchanged.
#include <array>
#include <cstdint>

#include "screen/Terminal.h"

namespace qv {

class PageTerminal final : public Terminal {
 public:
  void present(const TextScreen& screen, bool cursorShown) override;
  void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) override;
  void discardInput() override;
  void beep() override;
  LocalTime localTime() override;

  // The screen the program ended on, as the page keeps it: the cells as
  // they are, the cursor shown again at the model's cursor, and the border
  // black again, as every end puts the display's colours back.
  void presentLast(const TextScreen& screen);

 private:
  void draw(const TextScreen& screen, bool cursorShown, std::uint8_t border);

  // Each cell as its code point shifted up by 8 and its attribute byte.
  std::array<std::uint32_t, ScreenRows * ScreenColumns> cells_{};
  // When the polls made so far would have ended (emscripten_get_now's
  // milliseconds): polls sleep in slices, not each for its millisecond,
  // since a browser's timers are coarser than that.
  double pollsDue_ = 0;
};

}  // namespace qv
