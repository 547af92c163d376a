#include "app/FigureForms.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

namespace qv {

std::string_view plainNumber(std::string_view freeText) {
  if (!freeText.empty() && freeText.back() == ' ') freeText.remove_suffix(1);
  if (!freeText.empty() && freeText.front() == ' ') freeText.remove_prefix(1);
  return freeText;
}

namespace {

// A padded field's plain form once its `blanks` in front are known: the
// mask's trailing sign position ("-" or a blank) goes.
PlainMasked plainAfterBlanks(std::string_view masked, std::size_t blanks) {
  PlainMasked plain;
  if (blanks >= masked.size()) return plain;
  masked.remove_prefix(blanks);
  plain.negative = masked.back() == '-';
  if (plain.negative || masked.back() == ' ') masked.remove_suffix(1);
  plain.digits = masked;
  return plain;
}

}  // namespace

PlainMasked plainMasked(std::string_view masked) {
  PlainMasked plain;
  if (!masked.empty() && masked.front() == '%') {
    plain.digits = plainNumber(masked.substr(1));
    plain.negative = !plain.digits.empty() && plain.digits.front() == '-';
    if (plain.negative) plain.digits.remove_prefix(1);
    return plain;
  }
  // A plain loop: the generic search costs a call per character, and every
  // row of a schedule has three fields to trim.
  std::size_t first = 0;
  while (first < masked.size() && masked[first] == ' ') ++first;
  return plainAfterBlanks(masked, first);
}

void appendPlainMasked(std::string& out, std::string_view masked) {
  const PlainMasked plain = plainMasked(masked);
  if (plain.negative) out.push_back('-');
  out.append(plain.digits);
}

// Out of line: the figure's writer below falls back on it for the overflow
// form, and keeps a small frame of its own.
[[gnu::noinline]] char* writePlainMasked(char* out, std::string_view masked) {
  const PlainMasked plain = plainMasked(masked);
  if (plain.negative) *out++ = '-';
  // An all-blank field has no digits, and no pointer to give memcpy.
  if (!plain.digits.empty()) std::memcpy(out, plain.digits.data(), plain.digits.size());
  return out + plain.digits.size();
}

namespace {

static_assert(std::endian::native == std::endian::little,
              "a word's lowest byte is its first character");

// The blanks in front of a text of `size` characters at `bytes`, of which at
// least 16 can be read: two words compared with blanks at once.
std::size_t leadingBlanks(const char* bytes, std::size_t size) {
  constexpr std::uint64_t Blanks = 0x2020202020202020;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, bytes, sizeof first);
  std::memcpy(&second, bytes + sizeof first, sizeof second);
  first ^= Blanks;
  second ^= Blanks;
  std::size_t count = first != 0    ? static_cast<std::size_t>(std::countr_zero(first)) / 8
                      : second != 0 ? 8 + static_cast<std::size_t>(std::countr_zero(second)) / 8
                                    : 16;
  while (count < size && bytes[count] == ' ') ++count;  // only past 16 blanks
  return std::min(count, size);
}

// Copies `size` characters from a figure's text at `from` to `out`: a
// short text as one 16-character copy (whose excess `out` has room for and
// the next field overwrites) when the figure's buffer holds those 16.
char* copyFigureChars(char* out, const FigureText& figure, const char* from, std::size_t size) {
  constexpr std::size_t Word = 16;
  if (size <= Word && from + Word <= figure.data() + FigureText::Capacity) {
    std::memcpy(out, from, Word);
  } else {
    std::memcpy(out, from, size);
  }
  return out + size;
}

}  // namespace

char* writePlainNumber(char* out, const FigureText& freeText) {
  const std::string_view plain = plainNumber(freeText.view());
  return copyFigureChars(out, freeText, plain.data(), plain.size());
}

char* writePlainMasked(char* out, const FigureText& masked) {
  const std::string_view text = masked.view();
  if (text.empty() || text.front() == '%') return writePlainMasked(out, text);
  const PlainMasked plain = plainAfterBlanks(text, leadingBlanks(masked.data(), text.size()));
  *out = '-';
  out += plain.negative ? 1 : 0;
  if (plain.digits.empty()) return out;
  return copyFigureChars(out, masked, plain.digits.data(), plain.digits.size());
}

void appendJsonNumber(std::string& out, std::string_view plain) {
  if (!plain.empty() && plain.front() == '-') {
    out.push_back('-');
    plain.remove_prefix(1);
  }
  if (!plain.empty() && plain.front() == '.') out.push_back('0');
  out.append(plain);
}

void appendJsonString(std::string& out, std::string_view text) {
  // Only messages take this path, never a figure: the library's escaping
  // and its UTF-8 check are worth an allocation there.
  out += nlohmann::json(std::string(text))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace qv
