#pragma once
// Where a byte stream asks the terminal to repeat (REP, CSI n b) a character
// outside ASCII. Not every terminal that has REP repeats such a character
// (tmux 3.3a with TERM=xterm-256color ignores the request), and libvterm,
// which the tests read screens through, is not one of those that fail: so
// the bytes themselves are checked.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::testing {

// "" when every REP follows an ASCII character; otherwise where the first
// one that does not is, and the bytes before it.
inline std::string repeatAfterNonAscii(std::string_view bytes) {
  bool lastAscii = true;  // nothing written yet: nothing to repeat wrongly
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c != 0x1b) {
      // A graphic character (any byte of a UTF-8 one) becomes the one a
      // REP repeats; a control character leaves it.
      if (c >= 0x20 && c != 0x7f) lastAscii = c < 0x80;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (end < bytes.size() && bytes[end] == '[') {
      // CSI: parameters and intermediates up to the final byte.
      ++end;
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < 0x40 ||
                                    static_cast<unsigned char>(bytes[end]) > 0x7e))
        ++end;
      if (end < bytes.size() && bytes[end] == 'b' && !lastAscii) {
        const std::size_t from = i < 12 ? 0 : i - 12;
        return "REP after a character outside ASCII at byte " + std::to_string(i) + ": ..." +
               std::string(bytes.substr(from, end + 1 - from));
      }
    } else {
      // ESC, its intermediates (as in "ESC ( B"), its final byte.
      while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
             static_cast<unsigned char>(bytes[end]) <= 0x2f)
        ++end;
    }
    i = end + 1;
  }
  return {};
}

}  // namespace qv::testing
