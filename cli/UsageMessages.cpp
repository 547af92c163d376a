/*
 * Builds the texts of usage errors and decides whether a word counts as an option. Both messages
 * for unknown words ask likelyMeant for a suggestion, which tries names the word begins before it
 * measures edit distance. Typed words are quoted or escaped before they enter a message.
 */
#include "cli/UsageMessages.h"

#include <algorithm>
#include <vector>

#include "base/EscapedText.h"

namespace qv {
namespace {

// The edit distance (insertions, deletions, changes, neighbours swapped).
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 stand for an empty start.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours cost one step instead of two changes: "abtch" is 1 away from
      // "batch".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The part of an option's name that was typed: "--pay" of "--pay=100".
std::string_view optionName(std::string_view word) {
  return word.substr(0, std::min(word.find('='), word.size()));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view likelyMeant(std::string_view word, std::span<const std::string_view> known) {
  // Two letters or fewer begin too many words to mean one of them.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  if (letters >= 3) {
    // The first match in the order of `known` wins, even when the word begins several names.
    for (const std::string_view name : known)
      if (name.size() > word.size() && name.starts_with(word)) return name;
  }
  std::string_view best;
  std::size_t bestDistance = 3;  // more than two slips is another word
  for (const std::string_view name : known) {
    const std::size_t distance = editDistance(word, name);
    // The halved length keeps short names from matching almost anything: a name of five characters
    // allows one slip, one of six allows two. On a tie the earlier name stays.
    if (distance < bestDistance && distance < name.size() / 2) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

std::string unknownCommandMessage(std::string_view word,
                                  std::span<const std::string_view> commands) {
  std::string message = "unknown command " + quotedText(word);
  if (const std::string_view meant = likelyMeant(word, commands); !meant.empty())
    return message + " (did you mean " + quotedText(meant) + "?)";
  message += " (the commands are ";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) message += i + 1 == commands.size() ? " and " : ", ";
    message += commands[i];
  }
  return message + ")";
}

std::string unknownOptionMessage(std::string_view word, std::span<const std::string_view> options) {
  // Only the name is compared, so the value in "--paymnt=100" adds nothing to the distance.
  const std::string_view name = optionName(word);
  std::string message = "unknown option " + quotedText(name);
  // Tested before any suggestion; the digit is required, so "-.x" is still treated as a mistyped
  // name.
  if (name.size() > 2 && name[0] == '-' && name[1] == '.' && isDigit(name[2]))
    return message + ": a number such as " + escapedText(name) +
           " must follow \"--\" or have a 0 before its point";
  if (const std::string_view meant = likelyMeant(name, options); !meant.empty())
    message += " (did you mean " + quotedText(meant) + "?)";
  return message;
}

std::string unexpectedArgumentMessage(std::string_view word, std::string_view usage) {
  return "unexpected argument " + quotedText(word) + " (" + std::string(usage) + ")";
}

bool looksLikeOption(std::string_view word) {
  // A lone "-" is no option, and the length test also keeps word[1] within the word.
  if (word.size() < 2 || word[0] != '-') return false;
  // "-12", "-1.5E3" and "-&H10" are numbers, as a parser of options sees
  // them; "-.5" is not, and gets its own hint.
  return !(isDigit(word[1]) || word[1] == '&');
}

}  // namespace qv
