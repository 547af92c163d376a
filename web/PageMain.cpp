// The page's entry points: a run of the full-screen calculator, from its
// title screen until it ends; the bytes a terminal sends for a key event or
// for text typed at once, which the page queues as the calculator's input;
// what the page draws with (the screen's size, the palette); and the heap
// in use for the page's tests.
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <string>

#include "calculator/Calculator.h"
#include "screen/BreakFlag.h"
#include "screen/Console.h"
#include "screen/PcPalette.h"
#include "terminal/KeyEventBytes.h"
#include "web/PageTerminal.h"

namespace {

// `bytes` into the page's buffer of `capacity`; their length, or 0 when
// they do not fit (which a key's bytes and the page's buffers never do).
int handOver(const std::string& bytes, char* out, int capacity) {
  if (bytes.size() > static_cast<std::size_t>(capacity)) return 0;
  std::copy(bytes.begin(), bytes.end(), out);
  return static_cast<int>(bytes.size());
}

}  // namespace

extern "C" {

// Runs the calculator (asynchronously, through ASYNCIFY) and gives how it
// ended: the EndCause's number. The last screen stays on the page.
int qv_page_run() {
  // A break left over from the last run is not this run's.
  qv::BreakFlag::take();
  qv::PageTerminal terminal;
  qv::Console console(terminal);
  try {
    qv::runCalculator(console);
  } catch (const qv::ProgramEnd& end) {
    // The model as the program left it (an error stop's line is written
    // but not yet shown), with the cursor shown again where the model has
    // it, as a terminal shows one once it is handed back.
    terminal.presentLast(console.screen);
    return static_cast<int>(end.cause);
  }
}

// The bytes a terminal sends for a key event (KeyboardEvent's key and code
// as UTF-8, its modifier states), written to `out`; 0 bytes for a key that
// sends nothing, which the page leaves to the browser.
int qv_page_key_bytes(const char* key, const char* code, int shift, int ctrl, int alt, int meta,
                      int altGraph, char* out, int capacity) {
  const qv::KeyEvent event{.key = key,
                           .code = code,
                           .shift = shift != 0,
                           .ctrl = ctrl != 0,
                           .alt = alt != 0,
                           .meta = meta != 0,
                           .altGraph = altGraph != 0};
  return handOver(qv::terminalBytesOf(event), out, capacity);
}

// The bytes of text typed at once (a phone's keyboard, an input method, a
// paste), no longer than the text's UTF-8.
int qv_page_text_bytes(const char* text, char* out, int capacity) {
  return handOver(qv::terminalBytesOfText(text), out, capacity);
}

int qv_page_rows() { return qv::ScreenRows; }
int qv_page_columns() { return qv::ScreenColumns; }

// The palette by colour number, each colour as 0xRRGGBB.
int qv_page_palette_size() { return static_cast<int>(qv::PcPaletteRgb.size()); }
int qv_page_palette_rgb(int colorNumber) {
  return static_cast<int>(qv::PcPaletteRgb.at(static_cast<std::size_t>(colorNumber)));
}

// The bytes the module's heap has handed out and not taken back: the tests
// see by it that starting over many times keeps memory flat.
EMSCRIPTEN_KEEPALIVE int qv_page_heap_in_use() { return static_cast<int>(mallinfo().uordblks); }

}  // extern "C"
