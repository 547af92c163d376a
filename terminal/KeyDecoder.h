#pragma once
// The key decoder: terminal bytes, with the time they arrived, to PC keys.
// Pure: it reads no terminal and no clock, so every rule (the lone Esc among
// them) is testable with made-up times.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/Key.h"

namespace qv {

// Milliseconds on a monotonic clock.
using DecoderTime = std::chrono::milliseconds;

// A lone Esc (or an unfinished sequence) is given up after this long.
constexpr DecoderTime EscapeWait{50};

struct KeySequence {
  std::string bytes;  // what the terminal sends
  Key key;            // what it means
};

// The sequences to recognise: the terminal's own key strings first (from
// its description), then the built-in xterm forms; on a clash the first one
// wins.
using KeyTable = std::vector<KeySequence>;

KeyTable builtInKeyTable();

// A key string that a terminal description may hold, by its terminfo name
// (kcub1, kf1, ...), and the key it stands for.
struct KeyCapability {
  std::string name;
  Key key;
};
// Every key string the decoder understands.
std::vector<KeyCapability> keyCapabilities();

// The table a real terminal uses: the sequences its description gives for
// keyCapabilities() (only escape sequences: a single byte such as DEL would
// take a key such as Backspace away), then builtInKeyTable().
KeyTable terminalKeyTable(const KeyTable& described);

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyTable table, bool utf8);

  // Feeds bytes that arrived at `now`; appends every completed key.
  void feed(std::string_view bytes, DecoderTime now, KeyQueue& out);
  // Tells the decoder that time has passed with no byte: an unfinished
  // sequence older than EscapeWait is resolved (a lone Esc becomes key 27).
  void tick(DecoderTime now, KeyQueue& out);
  // When the decoder needs a tick, if it holds an unfinished sequence.
  std::optional<DecoderTime> deadline() const;

 private:
  enum class Outcome : std::uint8_t { Emit, Drop, Wait };
  // What the bytes at the front of pending_ come to.
  struct Step {
    Outcome outcome;
    std::size_t length = 0;  // bytes used, for Emit and Drop
    Key key{};
  };

  // Turns pending bytes into keys while it can; `final` means no more bytes
  // will join them, so nothing may wait.
  void decode(bool final, KeyQueue& out);
  Step escapeStep(bool final) const;
  Step byteStep(bool final) const;

  KeyTable table_;
  bool utf8_;
  std::string pending_;
  DecoderTime lastByteAt_{};  // the wait runs from the newest pending byte
};

}  // namespace qv
