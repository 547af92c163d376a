/*
 * Rewrites outside bytes as printable ASCII in one pass, which the quoting form wraps.
 */
#include "base/EscapedText.h"

namespace qv {

std::string escapedText(std::string_view text) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, or byte 0xE9 could turn negative and index outside Hex; 0x1B gives digits 1 and B.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += Hex[code >> 4];
      out += Hex[code & 15];
    }
  }
  return out;
}

std::string quotedText(std::string_view text) { return '"' + escapedText(text) + '"'; }

}  // namespace qv
