#pragma once
// The IBM PC scan codes of the keys without a character, plain and with
// Shift, Ctrl or Alt (the enhanced keyboard's extended codes).
#include <array>
#include <cstdint>

#include "keyboard/Key.h"

namespace qv {

// The keys a terminal reports by escape sequence.
// clang-format off
enum class PcKey : std::uint8_t {
  Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

struct ModifiedScanCodes {
  std::uint8_t plain, shift, ctrl, alt;

  constexpr std::uint8_t with(Modifier modifier) const {
    switch (modifier) {
      case Modifier::Shift: return shift;
      case Modifier::Ctrl: return ctrl;
      case Modifier::Alt: return alt;
      case Modifier::None: break;
    }
    return plain;
  }
};

// Indexed by PcKey. Shift leaves the grey cursor keys unchanged on the PC.
// clang-format off
constexpr std::array<ModifiedScanCodes, 22> PcKeyScanCodes = {{
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {77, 77, 116, 157},   // Right
    {75, 75, 115, 155},   // Left
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PageUp
    {81, 81, 118, 161},   // PageDown
    {82, 82, 146, 162},   // Insert
    {83, 83, 147, 163},   // Delete
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
}};
// clang-format on

constexpr std::uint8_t scanCodeOf(PcKey key, Modifier modifier = Modifier::None) {
  return PcKeyScanCodes[static_cast<std::size_t>(key)].with(modifier);
}

// The key without a character: code 0 and its scan code.
constexpr Key pcKey(PcKey key, Modifier modifier = Modifier::None) {
  return scanKey(scanCodeOf(key, modifier));
}

// Alt with a letter gives the scan code of the letter's key, 'A' to 'Z'.
constexpr std::array<std::uint8_t, 26> AltLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

// Alt+1 to Alt+9 are 120-128, Alt+0 is 129.
constexpr std::uint8_t altDigitScanCode(char digit) {
  return digit == '0' ? 129 : static_cast<std::uint8_t>(120 + (digit - '1'));
}

constexpr std::uint8_t ShiftTabScanCode = 15;
// Ctrl+2 (NUL) has no character; the PC gives it scan code 3.
constexpr std::uint8_t CtrlAtScanCode = 3;

}  // namespace qv
