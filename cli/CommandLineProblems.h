#pragma once
// What is wrong with a command line, in our own words: never the parser
// library's text, and every word the user typed quoted and escaped.
#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace qv {

// The command that the words named, once parsed; none for the program alone.
const CLI::App* parsedCommand(const CLI::App& program);

// The usage error of the words (the program's arguments) after a parse that
// threw `error`, or after one that succeeded (null): an unknown command or
// option, a word too many, a missing argument or value, an unknown format.
// Empty when the words are right.
std::string usageProblem(const CLI::App& program, const CLI::ParseError* error,
                         const std::vector<std::string>& words);

}  // namespace qv
