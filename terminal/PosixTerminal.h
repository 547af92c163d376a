#pragma once
// The real terminal: standard input and output of a POSIX terminal, driven
// through terminfo strings (no curses screen). It never switches to the
// alternate screen, so the last picture stays when the program ends.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "terminal/KeyDecoder.h"
#include "terminal/Renderer.h"
#include "screen/Terminal.h"
#include "terminal/TerminalModes.h"
#include "terminal/TerminalSignals.h"

namespace qv {

class PosixTerminal final : public Terminal {
 public:
  // Takes over the terminal on standard input and output, or says in one
  // line why it cannot (then nothing has been touched).
  static std::unique_ptr<PosixTerminal> open(std::string& whyNot);

  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  void present(const TextScreen& screen, bool cursorShown) override;
  // A Poll wait that finds no key watches the input for several poll times
  // at once, and the calls that the quiet time covered return at once
  // without looking again: the flow still sees one empty poll per poll time,
  // and a key still ends the wait the moment it arrives.
  void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) override;
  void discardInput() override;
  void beep() override;
  LocalTime localTime() override;

  // The program's last picture: the model stays, the border goes back to the
  // terminal's colours, attributes are reset and the cursor is shown at the
  // model's cursor. The modes are put back when the object ends.
  void finish(const TextScreen& screen);

 private:
  struct Setup;
  explicit PosixTerminal(Setup setup);

  RenderTarget target() const { return {size_, capabilities_, utf8_}; }
  void flush();
  void repaint();
  void handleSignals();
  void suspend();
  void readInput(KeyQueue& keys);
  [[noreturn]] void loseInput();
  TerminalSize querySize() const;

  TerminalCapabilities capabilities_;
  std::string bell_;
  bool utf8_;
  TerminalSize size_;
  KeyTable keyTable_;
  KeyDecoder decoder_;
  TerminalSignals signals_;
  TerminalModes modes_;

  TerminalShadow shadow_;
  TextScreen lastModel_;
  bool lastCursorShown_ = false;
  int quietPolls_ = 0;  // empty polls already waited out by the last Poll wait
  std::string output_;
  bool inputGone_ = false;
  bool outputGone_ = false;
  bool finished_ = false;
};

}  // namespace qv
