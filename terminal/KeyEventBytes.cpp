#include "terminal/KeyEventBytes.h"

#include <optional>

#include "keyboard/Key.h"
#include "terminal/XtermKeyForms.h"

namespace qv {
namespace {

constexpr char Esc = static_cast<char>(ControlCode::Escape);
constexpr char Return = static_cast<char>(ControlCode::Enter);
// What terminals send for Backspace (the decoder reads it as the PC's 8),
// and for Ctrl+Backspace.
constexpr char Rubout = static_cast<char>(ControlCode::Delete);
constexpr char BackspaceByte = static_cast<char>(ControlCode::Backspace);

// The keys without a character by their UI Events names.
struct NamedPcKey {
  std::string_view name;
  PcKey key;
};
constexpr NamedPcKey NamedPcKeys[] = {
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowRight", PcKey::Right},
    {"ArrowLeft", PcKey::Left},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"F11", PcKey::F11},
    {"F12", PcKey::F12},
};

// Ctrl with these characters gives a control code other than the letter
// rule's (the VT220's convention, which xterm keeps): Ctrl+2 and Ctrl+Space
// are NUL, Ctrl+3 to Ctrl+7 are 27 to 31, Ctrl+8 is DEL; Ctrl+/ is 31 (as
// Ctrl+_) and Ctrl+? is DEL.
struct ControlForm {
  char character;
  char code;
};
constexpr ControlForm ControlForms[] = {
    {' ', '\x00'}, {'2', '\x00'}, {'3', '\x1b'}, {'4', '\x1c'}, {'5', '\x1d'},
    {'6', '\x1e'}, {'7', '\x1f'}, {'8', '\x7f'}, {'/', '\x1f'}, {'?', '\x7f'},
};

// Whether `key` is one character (one code point in UTF-8) rather than a
// key's name.
bool isOneCharacter(std::string_view key) {
  std::size_t leads = 0;
  for (char b : key) leads += (static_cast<unsigned char>(b) & 0xC0) != 0x80 ? 1 : 0;
  return leads == 1 && (static_cast<unsigned char>(key[0]) & 0xC0) != 0x80;
}

// The Latin letter of a physical letter key ("KeyQ" is q), for Ctrl on a
// layout of another script, as terminals take it.
std::optional<char> letterOfCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  return std::nullopt;
}

// A character with Ctrl held: its control code where it has one, else the
// character itself, as xterm sends it.
std::string withControl(std::string_view character, std::string_view code) {
  std::optional<char> ascii;
  if (character.size() == 1)
    ascii = character[0];
  else
    ascii = letterOfCode(code);
  if (!ascii) return std::string(character);
  const char c = *ascii;
  for (const ControlForm& form : ControlForms) {
    if (form.character == c) return std::string(1, form.code);
  }
  if ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z'))
    return std::string(1, static_cast<char>(c & 0x1F));
  return std::string(character);
}

int modifierParameter(const KeyEvent& event) {
  return UnmodifiedParameter + (event.shift ? ModifierBit::Shift : 0) +
         (event.alt ? ModifierBit::Alt : 0) + (event.ctrl ? ModifierBit::Ctrl : 0);
}

// A key with a name: the editing keys as xterm sends them, the keys
// without a character in their escape sequences.
std::string namedKeyBytes(const KeyEvent& event) {
  const std::string altPrefix = event.alt ? std::string(1, Esc) : std::string();
  if (event.key == "Enter") return altPrefix + Return;
  if (event.key == "Escape") return altPrefix + Esc;
  if (event.key == "Backspace") return altPrefix + (event.ctrl ? BackspaceByte : Rubout);
  if (event.key == "Tab") return event.shift ? std::string(BackTabSequence) : altPrefix + '\t';
  for (const NamedPcKey& named : NamedPcKeys) {
    if (named.name == event.key) return xtermKeySequence(named.key, modifierParameter(event));
  }
  return {};
}

}  // namespace

std::string terminalBytesOf(const KeyEvent& event) {
  if (event.meta || event.key.empty()) return {};
  if (!isOneCharacter(event.key)) return namedKeyBytes(event);
  // A third-level character is typed as it is: Ctrl and Alt made it.
  if (event.altGraph) return std::string(event.key);
  const std::string bytes =
      event.ctrl ? withControl(event.key, event.code) : std::string(event.key);
  return event.alt ? Esc + bytes : bytes;
}

std::string terminalBytesOfText(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    bytes += text[i] == '\n' ? Return : text[i];
  }
  return bytes;
}

}  // namespace qv
