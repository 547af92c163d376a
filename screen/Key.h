#pragma once
// One keystroke as the PC keyboard gives it: a character code, or code 0 with
// the key's scan code for a key that has no character.
#include <cstdint>
#include <deque>

#include "screen/Text.h"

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

// Scan codes the program itself looks at.
namespace ScanCode {
constexpr std::uint8_t F1 = 59;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t Down = 80;
}  // namespace ScanCode

// The text `pollKey` returns for a key: one character, or 0 and the scan code.
inline Text keyText(Key key) {
  if (key.code != 0) return Text(1, static_cast<char>(key.code));
  return Text{'\0', static_cast<char>(key.scanCode)};
}

}  // namespace qv
