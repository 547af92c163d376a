#pragma once
// A number's text as a screen shows it (the free format or a mask field), in
// a fixed buffer: a schedule row costs no heap allocation.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv {

class FigureText {
 public:
  // The longest text: a mask's overflow mark and a free-format text of an
  // extended value with a four-digit exponent.
  static constexpr std::size_t Capacity = 40;

  constexpr FigureText() = default;
  explicit FigureText(std::string_view text) { assign(text); }

  void assign(std::string_view text) {
    // One copy of a known length: a loop storing chars could not keep size_
    // in a register (a char may alias it) and reads it back every byte.
    const std::size_t size = text.size() < Capacity ? text.size() : Capacity;
    std::memcpy(bytes_.data(), text.data(), size);
    size_ = static_cast<std::uint8_t>(size);
  }
  // Room for Capacity characters, written in place; `setSize` then says how
  // many were written.
  char* room() { return bytes_.data(); }
  void setSize(std::size_t size) {
    size_ = static_cast<std::uint8_t>(size < Capacity ? size : Capacity);
  }

  std::string_view view() const { return {bytes_.data(), size_}; }
  // All Capacity characters may be read, the text's and those beyond it
  // (which mean nothing): a writer may copy a whole word at a time.
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  friend bool operator==(const FigureText& a, const FigureText& b) { return a.view() == b.view(); }

 private:
  std::array<char, Capacity> bytes_{};
  std::uint8_t size_ = 0;
};

}  // namespace qv
