#include "cli/FigureForms.h"

#include <charconv>
#include <cstring>

namespace qv {

std::string_view plainNumber(std::string_view freeText) {
  if (!freeText.empty() && freeText.back() == ' ') freeText.remove_suffix(1);
  if (!freeText.empty() && freeText.front() == ' ') freeText.remove_prefix(1);
  return freeText;
}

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
  if (first == masked.size()) return plain;
  masked.remove_prefix(first);
  // The mask's trailing sign position ("-" or a blank) goes.
  plain.negative = masked.back() == '-';
  if (plain.negative || masked.back() == ' ') masked.remove_suffix(1);
  plain.digits = masked;
  return plain;
}

char* writePlainNumber(char* out, std::string_view freeText) {
  const std::string_view plain = plainNumber(freeText);
  std::memcpy(out, plain.data(), plain.size());
  return out + plain.size();
}

char* writePlainMasked(char* out, std::string_view masked) {
  const PlainMasked plain = plainMasked(masked);
  *out = '-';
  out += plain.negative ? 1 : 0;
  // An all-blank field has no digits, and no pointer to give memcpy.
  if (!plain.digits.empty()) std::memcpy(out, plain.digits.data(), plain.digits.size());
  return out + plain.digits.size();
}

void appendPlainFigure(std::string& out, FieldForm form, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  char* const at = out.data() + start;
  char* const end = writePlainFigure(at, form, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* writeJsonNumber(char* out, std::string_view plain) {
  if (!plain.empty() && plain.front() == '-') {
    *out++ = '-';
    plain.remove_prefix(1);
  }
  if (!plain.empty() && plain.front() == '.') *out++ = '0';
  if (!plain.empty()) std::memcpy(out, plain.data(), plain.size());
  return out + plain.size();
}

void appendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace qv
