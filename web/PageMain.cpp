// The page's entry points: a run of the full-screen calculator, from its
// title screen until it ends, and the scan codes of the keys without a
// character for the page's key handler.
#include "calculator/Calculator.h"
#include "screen/BreakFlag.h"
#include "screen/Console.h"
#include "screen/ScanCodes.h"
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
    // but not yet shown), with the cursor where the model has it after a
    // stop, as the terminal shows one once it is handed back.
    terminal.present(console.screen, end.cause == qv::EndCause::Stop);
    return static_cast<int>(end.cause);
  }
}

// The scan code of a key (a PcKey's number) with a modifier (a Modifier's).
int qv_page_scan_code(int key, int modifier) {
  return qv::scanCodeOf(static_cast<qv::PcKey>(key), static_cast<qv::Modifier>(modifier));
}

}  // extern "C"
