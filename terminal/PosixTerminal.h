#pragma once
// The real terminal: standard input and output of a POSIX terminal, driven
// through terminfo strings (no curses screen). It never switches to the
// alternate screen, so the last picture stays when the program ends.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "screen/Terminal.h"
#include "terminal/KeyDecoder.h"
#include "terminal/Renderer.h"
#include "terminal/TerminalModes.h"
#include "terminal/TerminalOutput.h"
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

  // Output never waits for the terminal: a frame the terminal cannot take
  // yet is painted, as the model then stands, once it has room.
  void present(const TextScreen& screen, bool cursorShown) override;
  // A Poll wait that finds no key watches the input for many poll times at
  // once, and the calls that the quiet time covered return at once without
  // looking again: the flow still sees one empty poll per poll time, and a
  // key still ends the wait the moment it arrives. While the window is too
  // small for the screen no wait returns: typed keys are dropped with the
  // bell, and Ctrl+C ends the program at once.
  void waitForKeys(KeyQueue& keys, WaitMode mode, std::chrono::milliseconds timeout) override;
  void discardInput() override;
  void beep() override;
  LocalTime localTime() override;

  // The program's last picture, as `how` asks (see renderFinalFrame). The
  // modes are put back when the object ends. Best effort: a terminal that
  // takes no output is given a few milliseconds, not more.
  void finish(const TextScreen& screen, Handback how);

 private:
  struct Setup;
  explicit PosixTerminal(Setup setup);

  RenderTarget target() const { return {size_, capabilities_, utf8_}; }
  void paint();
  void repaint();
  bool watch(int timeoutMs);
  void handleSignals();
  void suspend();
  void readInput(KeyQueue& keys);
  void holdWhileTooSmall(KeyQueue& keys);
  [[noreturn]] void loseInput();
  TerminalSize querySize() const;

  TerminalCapabilities capabilities_;
  std::string bell_;
  bool utf8_;
  TerminalSize sizeFromEnvironment_;
  TerminalSize size_;
  KeyTable keyTable_;
  KeyDecoder decoder_;
  TerminalOutput output_;
  TerminalSignals signals_;
  TerminalModes modes_;

  TerminalShadow shadow_;
  TextScreen lastModel_;
  bool lastCursorShown_ = false;
  bool frameDue_ = false;  // the model changed since the last frame was painted
  int quietPolls_ = 0;     // empty polls already waited out by the last Poll wait
  bool finished_ = false;
};

}  // namespace qv
