#pragma once
// The words of a usage error, in the form GNU tools use: what is wrong,
// with what the user typed quoted and escaped, and what was probably meant.
#include <span>
#include <string>
#include <string_view>

namespace qv {

// The name among `known` that `word` most likely means: one it begins, or
// one a slip or two of the keys away; empty when none is close.
std::string_view likelyMeant(std::string_view word, std::span<const std::string_view> known);

// `unknown command "pay" (did you mean "payment"?)`.
std::string unknownCommandMessage(std::string_view word,
                                  std::span<const std::string_view> commands);

// `unknown option "--pay" (did you mean "--payment"?)`; a negative number
// written with its point first is taken for an option, and is told how to
// write it.
std::string unknownOptionMessage(std::string_view word, std::span<const std::string_view> options);

// A word that is not an option where the command takes no more arguments:
// `unexpected argument "4" (payment takes AMOUNT RATE MONTHS)`.
std::string unexpectedArgumentMessage(std::string_view word, std::string_view usage);

// Whether a word is an option's name (or a mistyped one) rather than a
// value: "-x", "--x", but not a negative number such as "-12" or "-1E3".
bool looksLikeOption(std::string_view word);

}  // namespace qv
