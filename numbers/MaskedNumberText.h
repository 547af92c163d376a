#pragma once
// The print mask: values become the texts of a mask's numeric fields, with no
// screen involved.
#include <cstddef>
#include <span>
#include <string_view>

#include "base/RuntimeError.h"
#include "base/Text.h"
#include "numbers/Extended.h"
#include "numbers/FigureText.h"

namespace qv {

// One numeric field of a mask, as read from it: its positions, where it
// starts and where the literals that follow it end.
struct MaskField {
  int integerPositions = 0;
  bool point = false;
  int fractionPositions = 0;
  bool trailingSign = false;
  int width = 0;
  std::size_t start = 0;
  std::size_t following = 0;  // the next field's start, or the mask's end
};

// The mask in force and the position of its next field. Set through
// startMask only: it also keeps the field last read from the mask, so that a
// schedule's rows do not read the same mask three times a row.
struct MaskState {
  Text mask;
  std::size_t position = 0;
  static constexpr std::size_t NothingRead = static_cast<std::size_t>(-1);
  std::size_t fieldReadFrom = NothingRead;  // the position `field` was read from
  MaskField field;
};

void startMask(MaskState& state, std::string_view mask);

// The next field of the mask in force, filled with the value. A value that is
// not finite raises error 6, a mask without a field error 5, at `location`.
Text maskedNumberText(MaskState& state, Extended value, LocationNumber location);
// The same text appended to `out`: with room in `out`, no heap allocation.
// The overload for a 64-bit float field saves a conversion (an integer
// argument is ambiguous on purpose: say which).
void appendMaskedNumberText(MaskState& state, Extended value, LocationNumber location, Text& out);
void appendMaskedNumberText(MaskState& state, double value, LocationNumber location, Text& out);
// The same text written over `out`, for a mask whose texts fit there (one
// field of at most FigureText::Capacity positions with no literals around
// it always does); a longer text throws std::length_error.
void writeMaskedNumberText(MaskState& state, double value, LocationNumber location,
                           FigureText& out);
// The same for the next fields, one per value (as many texts as values).
void writeMaskedNumberTexts(MaskState& state, std::span<const double> values,
                            LocationNumber location, std::span<FigureText> out);

// The general rule alone, without the shortcut that the functions above take
// for the values a schedule prints; the tests hold the shortcut to it.
namespace number_text_detail {
Text generalMaskedNumberText(MaskState& state, Extended value, LocationNumber location);
}  // namespace number_text_detail

}  // namespace qv
