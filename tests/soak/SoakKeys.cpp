#include "tests/soak/SoakKeys.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "terminal/Terminfo.h"
#include "tests/e2e/Glyphs.h"

namespace qv::soak {
namespace {

constexpr char Esc = '\x1b';

// Relative weights of the kinds, in KeyKind order.
constexpr std::array<int, KeyKindCount> KindWeights = {22, 25, 12, 18, 8, 3, 7, 5};

constexpr std::string_view NumberCharacters = "0123456789012345.-+eEdD&hHoObB, ";

// Code points with a code page 437 glyph, and some without one.
constexpr char32_t MappedCodePoints[] = {U'é', U'ü', U'Ç', U'½', U'░', U'▒', U'╔', U'═',     U'α',
                                         U'ß', U'π', U'°', U'²', U'■', U'☺', U'♥', U'\u00A0'};
constexpr char32_t UnmappedCodePoints[] = {U'\u4E2D', U'\u20AC', U'\U0001F600',
                                           U'\u0100', U'\uFFFD', U'\u0301'};

// Byte strings that are no well-formed UTF-8: stray continuation bytes,
// overlong forms, a surrogate, beyond U+10FFFF, bytes that never occur, a
// character cut short or broken by an ASCII byte.
constexpr std::string_view InvalidUtf8[] = {
    "\x80",
    "\xBF",
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\x80",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xFE",
    "\xFF",
    "\xE2\x94",
    "\xC3"
    "A",
    "\xF0\x9F\x98",
    "\xE2\x82\x28",
    "\xC3\xC3",
};

template <typename T, std::size_t N>
const T& pick(Random& random, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

int between(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// A byte that a broken sequence may carry: never Ctrl+C or Ctrl+Z, which
// the terminal turns into signals.
char anyByte(Random& random) {
  for (;;) {
    const auto b = static_cast<char>(between(random, 0, 0x7F));
    if (b != '\x03' && b != '\x1a') return b;
  }
}

// The program reads the keys through terminfo's strings for its TERM and
// the built-in xterm forms; the same table, for the same TERM, is used here.
KeyTable programKeyTable() {
  if (!terminfo::load(STDERR_FILENO, "xterm-256color")) return builtInKeyTable();
  return terminalKeyTable(terminfo::keySequences(keyCapabilities()));
}

}  // namespace

std::string_view kindName(KeyKind kind) {
  constexpr std::string_view Names[KeyKindCount] = {
      "printable",        "number characters", "control codes", "key sequences",
      "broken sequences", "lone Esc",          "UTF-8 valid",   "UTF-8 invalid"};
  return Names[static_cast<std::size_t>(kind)];
}

KeyMaker::KeyMaker() : table_(programKeyTable()) {
  std::set<std::string> unique;
  for (const KeySequence& entry : table_) unique.insert(entry.bytes);
  sequences_.assign(unique.begin(), unique.end());
}

Keystroke KeyMaker::make(Random& random, KeyKind kind) const {
  switch (kind) {
    case KeyKind::Printable:
      return {std::string(1, static_cast<char>(between(random, 0x20, 0x7E))), kind};
    case KeyKind::NumberCharacter: {
      const auto at = static_cast<std::size_t>(between(random, 0, NumberCharacters.size() - 1));
      return {std::string(1, NumberCharacters[at]), kind};
    }
    case KeyKind::Control: {
      for (;;) {
        const int code = between(random, 0, 0x20);
        const char c = code == 0x20 ? '\x7f' : static_cast<char>(code);
        if (c != '\x03' && c != '\x1a' && c != Esc) return {std::string(1, c), kind};
      }
    }
    case KeyKind::KnownSequence:
      return {
          sequences_[std::uniform_int_distribution<std::size_t>(0, sequences_.size() - 1)(random)],
          kind};
    case KeyKind::BrokenSequence: return {brokenSequence(random), kind};
    case KeyKind::LoneEsc: return {std::string(1, Esc), kind};
    case KeyKind::Utf8Valid:
      return {e2e::utf8(between(random, 0, 3) == 0 ? pick(random, UnmappedCodePoints)
                                                   : pick(random, MappedCodePoints)),
              kind};
    case KeyKind::Utf8Invalid: return {std::string(pick(random, InvalidUtf8)), kind};
  }
  return {" ", KeyKind::Printable};
}

std::string KeyMaker::brokenSequence(Random& random) const {
  const std::string& known =
      sequences_[std::uniform_int_distribution<std::size_t>(0, sequences_.size() - 1)(random)];
  switch (between(random, 0, 7)) {
    case 0:  // cut short
    case 1: return known.substr(0, static_cast<std::size_t>(between(random, 1, known.size() - 1)));
    case 2: {  // one byte replaced
      std::string bytes = known;
      bytes[static_cast<std::size_t>(between(random, 1, bytes.size() - 1))] = anyByte(random);
      return bytes;
    }
    case 3: {  // a complete CSI sequence that no key sends
      std::string bytes = "\x1b[";
      for (int i = between(random, 0, 6); i > 0; --i)
        bytes += "0123456789;:<=>?"[between(random, 0, 15)];
      return bytes + static_cast<char>(between(random, 0x40, 0x7E));
    }
    case 4:  // longer than any sequence the decoder waits for
      return "\x1b[" + std::string(static_cast<std::size_t>(between(random, 31, 60)), '1') + "A";
    case 5: {  // intermediates, then parameters again: not a CSI sequence
      std::string bytes = "\x1b[1 ";
      bytes += static_cast<char>(between(random, 0x30, 0x3F));
      return bytes + "~";
    }
    case 6:  // Esc twice, or Esc with a control code
      return std::string{Esc, between(random, 0, 1) ? Esc : anyByte(random)};
    default:  // SS3 with something that ends no SS3 sequence
      return std::string("\x1bO") + static_cast<char>(between(random, 0x20, 0x3F));
  }
}

Keystroke KeyMaker::next(Random& random, KeyRules rules) const {
  std::discrete_distribution<int> kinds(KindWeights.begin(), KindWeights.end());
  for (;;) {
    Keystroke key = make(random, static_cast<KeyKind>(kinds(random)));
    if (rules == KeyRules::Free || !mayEndSomething(key)) return key;
  }
}

std::vector<Keystroke> KeyMaker::burst(Random& random, int count, KeyRules rules) const {
  std::vector<Keystroke> keys;
  std::string bytes;
  while (static_cast<int>(keys.size()) < count) {
    Keystroke key = next(random, rules);
    // A lone Esc or a cut SS3 followed by "O" or "M" makes the keypad's Enter.
    const std::string joined = bytes.substr(bytes.size() < 3 ? 0 : bytes.size() - 3) + key.bytes;
    if (rules == KeyRules::KeepRunning && joined.find("\x1bOM") != std::string::npos) continue;
    bytes += key.bytes;
    keys.push_back(std::move(key));
  }
  return keys;
}

bool KeyMaker::tailMayWait(std::string_view bytes) const {
  KeyDecoder decoder(table_, true);
  KeyQueue keys;
  decoder.feed(bytes, DecoderTime{0}, keys);
  return decoder.deadline().has_value();
}

bool mayEndSomething(const Keystroke& key) {
  // A sequence the decoder knows arrives whole as its key; only the
  // keypad's Enter among them ends anything.
  if (key.kind == KeyKind::KnownSequence) return key.bytes == "\x1bOM";
  return key.bytes.find_first_of("xXdD\r") != std::string::npos;
}

std::string escaped(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  bool afterHex = false;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // A hex escape would swallow the hex digits that follow it.
    if (afterHex && std::isxdigit(b)) out += "\"\"";
    afterHex = false;
    if (b == '\\' || b == '"') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += Hex[b >> 4];
      out += Hex[b & 15];
      afterHex = true;
    }
  }
  return out;
}

}  // namespace qv::soak
