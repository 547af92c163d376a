// No output of the command line depends on the locale: the same bytes under
// a locale whose decimal point is a comma and which groups thousands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "tests/cli/CommandRun.h"

namespace qv::testing {
namespace {

// The grouping string holds the character of value 3, not the digit: groups of three, so a stream
// would write 1234567 as 1.234.567.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Every run gets the same loans as its input, though only batch needs them. The 0.4 loan is
// refused, so error texts are compared too. Results are matched by position, and the test relies
// on payment being first.
std::vector<CommandResult> runEveryCommand() {
  const std::string loans = "amount,rate,months,payment\n100000,6,360\n1000,12,12,100.5\n0.4,1,1\n";
  std::vector<CommandResult> results;
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"payment", "100000", "6.5", "360"},
           {"schedule", "123456", "7.25", "240"},
           {"schedule", "1000", "12", "12", "--format", "csv"},
           {"schedule", "99999999", "9.99", "480", "--format", "json"},
           {"batch", "--line-offset", "1000"},
           {"batch", "--schedule", "--format", "jsonl"},
           {"--help"}})
    results.push_back(runCommand(words, loans));
  return results;
}

// A German locale for the C library, made from the locale sources into a
// folder of its own; false where they are not installed.
bool makeGermanLocale(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
  // LOCPATH is set only once the locale is built, so a failure leaves the environment as it was.
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", folder.c_str(), 1);
  return true;
}

TEST(CommandLineLocale, TheSameBytesInALocaleWithADecimalComma) {
  const std::vector<CommandResult> plain = runEveryCommand();
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-locale-" + std::to_string(::getpid()));
  const bool made = makeGermanLocale(folder);
  // Copied into a string because later setlocale calls may overwrite the buffer returned here.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  const bool cLocale = made && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                       std::string(std::localeconv()->decimal_point) == ",";
  // The locale owns the new facet and deletes it. A locale with a facet put in has no name, so
  // making it global leaves the C library's locale, set just above, in force.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const std::vector<CommandResult> comma = runEveryCommand();
  // The C++ locale goes back first: restoring a named one also sets the C locale, which the next
  // line then puts right.
  std::locale::global(previous);
  std::setlocale(LC_ALL, previousC.c_str());
  ::unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
  if (!cLocale) std::printf("no de_DE.UTF-8 for the C library: only the C++ locale changed\n");

  ASSERT_EQ(plain.size(), comma.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(comma[i].output, plain[i].output) << i;
    EXPECT_EQ(comma[i].error, plain[i].error) << i;
    EXPECT_EQ(comma[i].status, plain[i].status) << i;
  }
  // Equal outputs would prove little if no decimal point were ever printed, so the payment must
  // contain one.
  EXPECT_NE(plain[0].output.find('.'), std::string::npos);
}

}  // namespace
}  // namespace qv::testing
