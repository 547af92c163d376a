#pragma once
// A key event as a window system reports it (the key's value in the UI
// Events names, the physical key, the modifiers held), turned into the bytes
// a UTF-8 xterm sends for it: a front end without a terminal (the web page)
// hands those to the key decoder, so that each key means there what it
// means in a terminal.
#include <string>
#include <string_view>

namespace qv {

struct KeyEvent {
  std::string_view key;   // the character ("a", "é", "A") or the key's name ("Enter", "F5")
  std::string_view code;  // the physical key ("KeyA", "Digit2"), for Ctrl on other scripts
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool altGraph = false;  // a character of the layout's third level, not Ctrl+Alt
};

// The bytes, or none for a key a terminal sends nothing for: a modifier on
// its own, a dead key, a key the decoder has no form of, and chords with
// Meta, which stay the window's own.
std::string terminalBytesOf(const KeyEvent& event);

// Text that came in one piece (a phone's keyboard, an input method, a
// paste): its UTF-8 bytes, each line end sent as the Enter key sends it.
std::string terminalBytesOfText(std::string_view text);

}  // namespace qv
