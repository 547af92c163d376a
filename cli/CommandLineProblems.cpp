/*
 * Finds the words for a command line that did not parse, by going through the user's arguments a
 * second time. The CLI11 exception serves only for its type, which tells usageProblem which helper
 * to ask; the helper then searches the arguments or the parsed command for the word at fault.
 * Leftover words are looked at before the exception, and without a parsed command the first word
 * alone decides. All of it reads the App as the parse left it, so it must run after parsing.
 */
#include "cli/CommandLineProblems.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <string_view>

#include "base/EscapedText.h"
#include "cli/OutputFormats.h"
#include "cli/UsageMessages.h"

namespace qv {
namespace {

// These names are not taken from the App: a command or program option added there has to be added
// here too.
constexpr std::array<std::string_view, 3> CommandNames = {"payment", "schedule", "batch"};
constexpr std::array<std::string_view, 2> ProgramOptions = {"--help", "--version"};

// "--payment", "--format", ...: a command's long options.
std::vector<std::string> optionNamesOf(const CLI::App& command, bool withValuesOnly) {
  // A type size of 0 marks a flag such as --schedule, which takes no value. Positionals have no
  // long names and so add nothing.
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    if (withValuesOnly && option->get_type_size() == 0) continue;
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// What a command takes, for the message about a word too many or missing.
std::string usageOf(const CLI::App& command) {
  return command.get_name() +
         (command.get_name() == "batch" ? " takes one FILE" : " takes AMOUNT RATE MONTHS");
}

// Has to agree with the positionals given to CLI11, since surplusArgument reports the first word
// beyond this count.
std::size_t positionalsOf(const CLI::App& command) { return command.get_name() == "batch" ? 1 : 3; }

std::string unknownOption(const CLI::App& command, std::string_view word) {
  // options owns the text that the views in names point to, so it has to live until the message is
  // made.
  const std::vector<std::string> options = optionNamesOf(command, false);
  const std::vector<std::string_view> names(options.begin(), options.end());
  return unknownOptionMessage(word, names);
}

// What the parser kept aside: an unknown option first (a mistyped option
// explains the words around it), else the first argument too many.
std::string keptAside(const CLI::App& command) {
  // Two passes, so that order does not matter: with 9 and then --pamyent left over, the option is
  // named and not the 9.
  const std::vector<std::string> aside = command.remaining();
  for (const std::string& word : aside)
    if (word != "--" && looksLikeOption(word)) return unknownOption(command, word);
  for (const std::string& word : aside)
    if (word != "--") return unexpectedArgumentMessage(word, usageOf(command));
  return {};
}

// The argument beyond those the command takes, counted in the words (after
// "--" the parser reports it without keeping it).
std::string surplusArgument(const CLI::App& command, const std::vector<std::string>& words) {
  // In schedule --payment 100 1000 12 12 7, the option skips 100, the next three words bring the
  // count to 3, and 7 is the fourth and is reported. A word like --format=csv equals no name in
  // valued, so the word after it is not skipped.
  const std::vector<std::string> valued = optionNamesOf(command, true);
  std::size_t arguments = 0;
  bool optionsEnded = false;
  // words[0] names the command.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && looksLikeOption(word)) {
      if (std::find(valued.begin(), valued.end(), word) != valued.end()) ++i;  // and its value
    } else if (++arguments > positionalsOf(command)) {
      return unexpectedArgumentMessage(word, usageOf(command));
    }
  }
  // Reached when the count finds no word too many; the message then goes without one.
  return unexpectedArgumentMessage("", usageOf(command));
}

// The option given without its value.
std::string missingValue(const CLI::App& command, const std::vector<std::string>& words) {
  for (const std::string& name : optionNamesOf(command, true)) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Two forms count: the name as the very last word, as in schedule 1000 12 12 --payment, and
      // the name with nothing after its equals sign.
      const bool alone = words[i] == name && i + 1 == words.size();
      if (alone || words[i] == name + "=") return "option " + quotedText(name) + " needs a value";
    }
  }
  return "an option needs a value";
}

template <typename Format, std::size_t N>
bool isFormat(std::string_view name, const FormatNames<Format, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.first == name; });
}

// The value of --format that is none of the command's formats.
std::string unknownFormat(const CLI::App& command, const std::vector<std::string>& words) {
  const bool schedule = command.get_name() == "schedule";
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view value;
    if (words[i] == "--format" && i + 1 < words.size()) {
      value = words[i + 1];
    } else if (words[i].starts_with("--format=")) {
      // 9 is the length of --format= with its equals sign, so --format=xml leaves xml.
      value = std::string_view(words[i]).substr(9);
    } else {
      continue;
    }
    // The first value that is not a format is named, even if a later --format is right.
    if (schedule ? !isFormat(value, ScheduleFormatNames) : !isFormat(value, BatchFormatNames))
      return "unknown format " + quotedText(value) + " for --format (" +
             (schedule ? formatList(ScheduleFormatNames) : formatList(BatchFormatNames)) + ")";
  }
  return "unknown format for --format";
}

std::string missingArgument(const CLI::App& command) {
  // Asked in the order they are typed, so the first one missing is named. Only for commands with
  // these arguments, as count throws on an unknown name; batch requires none.
  for (const char* name : {"AMOUNT", "RATE", "MONTHS"})
    if (command.count(name) == 0)
      return std::string(name) + " is required (" + usageOf(command) + ")";
  return usageOf(command);
}

}  // namespace

const CLI::App* parsedCommand(const CLI::App& program) {
  for (const CLI::App* command : program.get_subcommands())
    if (command->parsed()) return command;
  return nullptr;
}

std::string usageProblem(const CLI::App& program, const CLI::ParseError* error,
                         const std::vector<std::string>& words) {
  const CLI::App* command = parsedCommand(program);
  if (command == nullptr) {
    if (words.empty() || words.front() == "--")
      return "no command given (the commands are payment, schedule and batch)";
    if (looksLikeOption(words.front())) return unknownOptionMessage(words.front(), ProgramOptions);
    return unknownCommandMessage(words.front(), CommandNames);
  }
  // An unknown option explains what follows it, such as a missing argument.
  if (std::string aside = keptAside(*command); !aside.empty()) return aside;
  // No exception and nothing left over: the empty answer tells the caller to go on.
  if (error == nullptr) return {};
  if (dynamic_cast<const CLI::RequiredError*>(error) != nullptr) return missingArgument(*command);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(error) != nullptr)
    return missingValue(*command, words);
  // Only --format checks its value.
  if (dynamic_cast<const CLI::ValidationError*>(error) != nullptr)
    return unknownFormat(*command, words);
  if (dynamic_cast<const CLI::ExtrasError*>(error) != nullptr)
    return surplusArgument(*command, words);
  return "the command line cannot be read (" + usageOf(*command) + ")";
}

}  // namespace qv
