#pragma once
// The web page's terminal: the screen model handed to the page's script
// cell by cell (code page 437 already as Unicode, the attribute's colours
// and blink apart) with the border colour in force, and the page's input
// read as a terminal's: the bytes a terminal sends for each key (the page
// asks KeyEventBytes for them) through the terminal's key decoder. Its
// waits give the browser its turn through ASYNCIFY, so the calculator's
// blocking flow runs unchanged.
#include <array>
#include <cstdint>

#include "screen/Terminal.h"
#include "terminal/KeyDecoder.h"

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
  // Moves the page's input into the queue, raising the break for Ctrl+C;
  // tells whether a key came.
  bool takePageInput(KeyQueue& keys);

  static constexpr std::size_t CellCount = ScreenRows * ScreenColumns;
  std::array<std::uint32_t, CellCount> characters_{};  // code points
  std::array<std::uint8_t, CellCount> foregrounds_{};  // colour numbers 0-15
  std::array<std::uint8_t, CellCount> backgrounds_{};  // colour numbers 0-7
  std::array<std::uint8_t, CellCount> blinking_{};     // 1 where the cell blinks
  // When the polls made so far would have ended (emscripten_get_now's
  // milliseconds): polls sleep in slices, not each for its millisecond,
  // since a browser's timers are coarser than that.
  double pollsDue_ = 0;
  // The terminal's decoder in a UTF-8 terminal. Each piece of the page's
  // input is whole (one key, or text that came at once), so it is given a
  // time of its own and the escape wait runs out before the next.
  KeyDecoder decoder_{builtInKeyTable(), true};
  DecoderTime inputClock_{};
};

}  // namespace qv
