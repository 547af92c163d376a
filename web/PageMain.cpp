// The page's entry points: a run of the full-screen calculator, from its
// title screen until it ends, the scan codes of the keys without a
// character for the page's key handler, and the heap in use for the page's
// tests.
#include <emscripten.h>
#include <malloc.h>

#include "calculator/Calculator.h"
#include "keyboard/ScanCodes.h"
#include "screen/BreakFlag.h"
#include "screen/Console.h"
#include "web/PageTerminal.h"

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

// The scan code of a key (a PcKey's number) with a modifier (a Modifier's).
int qv_page_scan_code(int key, int modifier) {
  return qv::scanCodeOf(static_cast<qv::PcKey>(key), static_cast<qv::Modifier>(modifier));
}

// The bytes the module's heap has handed out and not taken back: the tests
// see by it that starting over many times keeps memory flat.
EMSCRIPTEN_KEEPALIVE int qv_page_heap_in_use() { return static_cast<int>(mallinfo().uordblks); }

}  // extern "C"
