#pragma once
// One keystroke as the PC keyboard gives it: a character code, or code 0 with
// the key's scan code for a key that has no character.
#include <cstdint>
#include <deque>

#include "base/Text.h"

namespace qv {

struct Key {
  std::uint8_t code = 0;
  std::uint8_t scanCode = 0;  // meaningful only when code is 0
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key characterKey(std::uint8_t code) { return Key{code, 0}; }
constexpr Key scanKey(std::uint8_t scanCode) { return Key{0, scanCode}; }

// Keystrokes waiting to be taken, oldest first.
using KeyQueue = std::deque<Key>;

// The control codes that keys give and that the line editor acts on; the
// codes 28-31 are the PC's cursor moves when echoed.
namespace ControlCode {
constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t Home = 11;
constexpr std::uint8_t FormFeed = 12;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Escape = 27;
constexpr std::uint8_t CursorRight = 28;
constexpr std::uint8_t CursorLeft = 29;
constexpr std::uint8_t CursorUp = 30;
constexpr std::uint8_t CursorDown = 31;
constexpr std::uint8_t Delete = 127;
}  // namespace ControlCode

// The text `pollKey` returns for a key: one character, or 0 and the scan code.
inline Text keyText(Key key) {
  if (key.code != 0) return Text(1, static_cast<char>(key.code));
  return Text{'\0', static_cast<char>(key.scanCode)};
}

}  // namespace qv
