#pragma once
// xterm's escape sequences for the keys without a character, in one table
// that both directions read: the key decoder recognises them, and a key
// event is sent in them (KeyEventBytes), so that a front end without a
// terminal reads its keys exactly as the terminal does.
#include <string>
#include <string_view>

#include "keyboard/ScanCodes.h"

namespace qv {

// The two introducers of the keys' sequences.
inline constexpr std::string_view Csi = "\x1b[";
inline constexpr std::string_view Ss3 = "\x1bO";

// Keys whose xterm form ends in a letter: CSI A, SS3 A, CSI 1;5A.
struct LetterForm {
  char final;
  PcKey key;
};
inline constexpr LetterForm LetterForms[] = {
    {'A', PcKey::Up},   {'B', PcKey::Down}, {'C', PcKey::Right}, {'D', PcKey::Left},
    {'H', PcKey::Home}, {'F', PcKey::End},  {'P', PcKey::F1},    {'Q', PcKey::F2},
    {'R', PcKey::F3},   {'S', PcKey::F4},
};

// Keys whose xterm form is CSI n ~ (7 and 8 are rxvt's Home and End).
struct TildeForm {
  int number;
  PcKey key;
};
inline constexpr TildeForm TildeForms[] = {
    {1, PcKey::Home},   {2, PcKey::Insert},   {3, PcKey::Delete}, {4, PcKey::End},
    {5, PcKey::PageUp}, {6, PcKey::PageDown}, {7, PcKey::Home},   {8, PcKey::End},
    {11, PcKey::F1},    {12, PcKey::F2},      {13, PcKey::F3},    {14, PcKey::F4},
    {15, PcKey::F5},    {17, PcKey::F6},      {18, PcKey::F7},    {19, PcKey::F8},
    {20, PcKey::F9},    {21, PcKey::F10},     {23, PcKey::F11},   {24, PcKey::F12},
};

// Shift+Tab, the back tab.
inline constexpr std::string_view BackTabSequence = "\x1b[Z";

// xterm's modifier parameter: 1 + a bit set of the modifiers held.
namespace ModifierBit {
constexpr int Shift = 1;
constexpr int Alt = 2;
constexpr int Ctrl = 4;
}  // namespace ModifierBit
constexpr int UnmodifiedParameter = 1;

// When several are held, the PC's key gives Alt before Ctrl before Shift.
constexpr Modifier modifierOf(int parameter) {
  const int bits = parameter - 1;
  if (bits & ModifierBit::Alt) return Modifier::Alt;
  if (bits & ModifierBit::Ctrl) return Modifier::Ctrl;
  if (bits & ModifierBit::Shift) return Modifier::Shift;
  return Modifier::None;
}

// The sequence xterm sends for `key` with the modifier parameter: CSI or,
// for F1-F4 alone, SS3 with a letter, else CSI n ~; a modifier goes in as
// 1;m or n;m.
std::string xtermKeySequence(PcKey key, int modifierParameter = UnmodifiedParameter);

}  // namespace qv
