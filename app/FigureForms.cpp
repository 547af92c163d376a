#include "app/FigureForms.h"

#include <cstring>
#include <nlohmann/json.hpp>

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
  // The mask's trailing sign position: "-" or a blank.
  plain.negative = masked.back() == '-';
  if (plain.negative || masked.back() == ' ') masked.remove_suffix(1);
  plain.digits = masked;
  return plain;
}

void appendPlainMasked(std::string& out, std::string_view masked) {
  const PlainMasked plain = plainMasked(masked);
  if (plain.negative) out.push_back('-');
  out.append(plain.digits);
}

char* writePlainMasked(char* out, std::string_view masked) {
  const PlainMasked plain = plainMasked(masked);
  if (plain.negative) *out++ = '-';
  std::memcpy(out, plain.digits.data(), plain.digits.size());
  return out + plain.digits.size();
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
