#pragma once
// Random keystrokes as a terminal would send them: printable characters,
// control codes, the escape sequences of every key the program's decoder
// knows, broken and truncated sequences, a lone Esc, and UTF-8, valid and
// not.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/KeyDecoder.h"

namespace qv::soak {

using Random = std::mt19937_64;

enum class KeyKind : std::uint8_t {
  Printable,
  NumberCharacter,
  Control,
  KnownSequence,
  BrokenSequence,
  LoneEsc,
  Utf8Valid,
  Utf8Invalid,
};
inline constexpr int KeyKindCount = 8;

std::string_view kindName(KeyKind kind);

struct Keystroke {
  std::string bytes;
  KeyKind kind;
};

// What random keys may do to the program.
enum class KeyRules : std::uint8_t {
  // Anything but the signalling Ctrl+C and Ctrl+Z: Enter, the end keys.
  Free,
  // Nothing that can end a line or the program, on any screen the keys may
  // reach: no Enter, no X or D (title and restart prompt ends), no
  // sequence whose bytes could decode to one of them.
  KeepRunning,
};

class KeyMaker {
 public:
  KeyMaker();

  Keystroke next(Random& random, KeyRules rules) const;
  // `count` keys; under KeepRunning no two neighbours join into Enter.
  std::vector<Keystroke> burst(Random& random, int count, KeyRules rules) const;

  // True when the program's decoder, given `bytes` with nothing before
  // them, still holds their tail (a lone Esc, a sequence cut short, half a
  // UTF-8 character) and waits for more or for its Esc time-out.
  bool tailMayWait(std::string_view bytes) const;

  // Every sequence the decoder knows, for the report.
  std::size_t knownSequenceCount() const { return sequences_.size(); }

 private:
  Keystroke make(Random& random, KeyKind kind) const;
  std::string brokenSequence(Random& random) const;

  KeyTable table_;
  std::vector<std::string> sequences_;
};

// Whether the key's bytes could end a line or the program.
bool mayEndSomething(const Keystroke& key);

// Bytes as a C string literal body, for the failure report.
std::string escaped(std::string_view bytes);

}  // namespace qv::soak
