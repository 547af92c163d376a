#pragma once
// The output forms that --format names, with their names in the order the
// help and the messages give them.
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

enum class ScheduleFormat { Text, Csv, Json };
enum class BatchFormat { Csv, Jsonl };

template <typename Format, std::size_t N>
using FormatNames = std::array<std::pair<std::string_view, Format>, N>;

inline constexpr FormatNames<ScheduleFormat, 3> ScheduleFormatNames = {
    {{"text", ScheduleFormat::Text}, {"csv", ScheduleFormat::Csv}, {"json", ScheduleFormat::Json}}};
inline constexpr FormatNames<BatchFormat, 2> BatchFormatNames = {
    {{"csv", BatchFormat::Csv}, {"jsonl", BatchFormat::Jsonl}}};

// "text, csv or json".
template <typename Format, std::size_t N>
std::string formatList(const FormatNames<Format, N>& names) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += names[i].first;
  }
  return list;
}

}  // namespace qv
