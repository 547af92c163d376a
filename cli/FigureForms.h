#pragma once
// The screen's number texts turned into fields of the command line's output,
// keeping every digit: only the blanks that lay a number out on the screen,
// the mask's overflow mark and the mask's trailing sign position change.
#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/FigureText.h"

namespace qv {

// A free-format text without its sign blank and its trailing blank:
// " 879.16 " -> "879.16", "-81.44 " -> "-81.44", " .5 " -> ".5".
std::string_view plainNumber(std::string_view freeText);

// A mask field without its padding, the sign in front: "    1234.50-" ->
// "-1234.50". A value too wide for the field shows on the screen as "%" and
// its free-format text, unrounded; here it is that text without the mark:
// "%-123456789 " -> "-123456789".
struct PlainMasked {
  bool negative = false;
  std::string_view digits;  // with the point, without any sign
};
PlainMasked plainMasked(std::string_view maskedText);

// The plain form of a figure's text written at `out`, which has room for
// the text's size (the plain form is never longer); returns the end.
char* writePlainNumber(char* out, std::string_view freeText);
char* writePlainMasked(char* out, std::string_view maskedText);

// How a figure's text becomes a field: which of the two plain forms.
enum class FigureForm : std::uint8_t { Free, Masked };

// The plain form of either kind appended to `out`.
void appendPlainFigure(std::string& out, FigureForm form, std::string_view text);

// A plain number as a JSON number with the same digits: JSON needs a digit
// before the point, so ".5" -> "0.5" and "-.5" -> "-0.5"; nothing else changes.
void appendJsonNumber(std::string& out, std::string_view plain);

// The decimal digits of a whole number.
void appendInteger(std::string& out, std::int64_t value);

}  // namespace qv
