// The sharding recipes that `batch --help`, README and the manual show: the
// same text in all three places, and each, run word for word on odd inputs
// in the four batch forms, writes a single run's bytes and ends with a
// status other than 0 exactly when the single run does. The remote recipe
// runs its hosts as parallel's local login ":"; a cluster's streaming
// runner is the task's command run on the job's input cut into seven pieces
// and, when it is short, at every line, the outputs joined in order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/cli/OddBatchFiles.h"
#include "tests/cli/program/LoanFiles.h"
#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

constexpr const char* FirstRecipe = "# one machine: a piece per core\n";

std::string sourceText(const std::string& relative) {
  std::ifstream in(sourceFile(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text from the line `first` up to (not including) the line `end`.
std::string blockFrom(const std::string& text, const std::string& first, const std::string& end) {
  const std::size_t start = text.find("\n" + first);
  if (start == std::string::npos) return {};
  const std::size_t stop = text.find("\n" + end, start + 1);
  return text.substr(start + 1, stop == std::string::npos ? std::string::npos : stop - start);
}

std::string recipesInHelp() {
  const ShellResult help = runShell("$QV batch --help");
  std::istringstream lines(blockFrom(help.output, std::string("  ") + FirstRecipe, "\n"));
  std::string recipes;
  for (std::string line; std::getline(lines, line) && line.starts_with("  ");)
    recipes += line.substr(2) + "\n";
  return recipes;
}

std::string recipesInReadme() {
  std::string block = blockFrom(sourceText("README.md"), FirstRecipe, "```\n");
  return block;
}

// The manual's block in roff, its escapes undone.
std::string recipesInManual() {
  std::string block = blockFrom(sourceText("quorvandelite.1"), FirstRecipe, ".fi\n");
  std::string text;
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block.compare(i, 2, "\\-") == 0) {
      text += '-';
      ++i;
    } else if (block.compare(i, 2, "\\e") == 0) {
      text += '\\';
      ++i;
    } else if (block.compare(i, 4, "\\(aq") == 0) {
      text += '\'';
      i += 3;
    } else if (block.compare(i, 2, "\\&") == 0) {
      ++i;
    } else {
      text += block[i];
    }
  }
  return text;
}

// The recipes by their titles ("# one machine: ..."), each its lines.
std::vector<std::pair<std::string, std::string>> recipesOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> recipes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("# "))
      recipes.emplace_back(line.substr(2), "");
    else if (!recipes.empty())
      recipes.back().second += line + "\n";
  }
  return recipes;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every recipe published, by the name of its tests.
constexpr std::pair<const char*, const char*> Recipes[] = {
    {"Pieces", "one machine: a piece per core"},
    {"Pipe", "one machine, from a pipe"},
    {"ManyMachines", "many machines, each with quorvandelite installed"},
    {"ClusterRunner", "a cluster's streaming runner: the job's input, each task's command"}};
TEST(ShardingRecipes, AreTheSameInTheHelpTheReadmeAndTheManual) {
  const std::string help = recipesInHelp();
  EXPECT_EQ(recipesInReadme(), help);
  EXPECT_EQ(recipesInManual(), help);
  // Each one this test knows how to run.
  std::vector<std::string> titles, known;
  for (const auto& [title, lines] : recipesOf(help)) titles.push_back(title);
  for (const auto& [name, title] : Recipes) known.push_back(title);
  EXPECT_EQ(titles, known);
}

struct RecipeRun {
  const char* name;  // the test's
  const char* title;
  const char* form;
};

void PrintTo(const RecipeRun& run, std::ostream* out) { *out << run.name; }

class ShardingRecipe : public ::testing::TestWithParam<RecipeRun> {};

// A shell command of the recipe as the help shows it, run where a
// `quorvandelite` of the folder's bin/ runs the program under test: the
// form's options given to the --numbered runs, loans.csv in, totals.csv
// out. Each of its commands runs, and the recipe fails when any of them
// fails.
std::string commandOf(const std::string& title, const std::string& form) {
  std::string recipe;
  for (const auto& [name, lines] : recipesOf(recipesInHelp()))
    if (name == title) recipe = lines;
  recipe = replaced(recipe, "batch --numbered", "batch --numbered " + form);
  std::string checked;
  std::istringstream lines(recipe);
  for (std::string line; std::getline(lines, line);) {
    checked += line + "\n";
    if (!line.ends_with("\\") && !line.ends_with("|")) checked += "[ $? -eq 0 ] || failed=1\n";
  }
  checked += "[ -z \"$failed\" ]\n";
  if (title.starts_with("many machines"))
    return replaced(checked, "--sshlogin 8/host1,8/host2", "--sshlogin 2/:,2/:");
  if (title.starts_with("a cluster's")) {
    const std::size_t taskStart = recipe.rfind('\n', recipe.size() - 2) + 1;
    const std::string job = recipe.substr(0, taskStart);
    const std::string task = recipe.substr(taskStart, recipe.size() - taskStart - 1);
    // The job's input cut into 7 pieces at line ends (some empty where it
    // is short), and a small one at every line too.
    const std::string tasks = "; do " + task + " < $piece >> ";
    return job + "[ $? -eq 0 ] || status=1\n" +
           "split -n l/7 -d -a 4 numbered.txt task.\n"
           "for piece in task.????" +
           tasks +
           "totals.csv || status=1; done\n"
           "if [ $(wc -l < numbered.txt) -le 100 ]; then\n"
           "  rm task.* && split -l 1 -d -a 4 numbered.txt task.\n"
           "  for piece in task.????" +
           tasks +
           "lines.out || status=1; done\n"
           "  cmp -s lines.out totals.csv || rm totals.csv\n"
           "fi\n"
           "[ -z \"$status\" ]\n";
  }
  return checked;
}

// Odd files, the mixed file of the other program tests, the blank line at
// a block's edge at the size where parallel --pipe -N misnumbered, and one
// whose numbered lines fill several of parallel --pipe's blocks.
FolderFiles recipeInputs() {
  FolderFiles files;
  int i = 0;
  auto add = [&](const std::string& text) {
    files["in" + std::to_string(100 + i++) + ".csv"] = text;
  };
  // Fewer loans where the program runs slowly (the sanitizers, an emulator).
  const bool slow = QUORVANDELITE_SANITIZED || !std::string(QUORVANDELITE_EMULATOR).empty();
  const int block = slow ? 1000 : 10000;
  for (const OddBatchFile& file : oddBatchFiles()) add(file.text);
  add(mixedLoanFile(slow ? 500 : 3000, 11));
  std::string blockEdge;
  for (int n = 0; n < block; ++n) blockEdge += "10000,10,12\n";
  blockEdge += "\n";
  for (int n = 0; n < block + 4; ++n) blockEdge += "10000,10,12\n";
  add(blockEdge);
  std::string wide;
  for (int n = 0; n < 700; ++n)
    wide += std::string(2000, ' ') + "1000,12," + std::to_string(n % 24 + 1) + "\n";
  add(wide);
  return files;
}

TEST_P(ShardingRecipe, GivesTheSingleRunsBytesOnOddFiles) {
  const std::string form = GetParam().form;
  const FolderFiles files = recipeInputs();
  const std::string script =
      "mkdir bin && printf '#!/bin/sh\\nexec %s \"$@\"\\n' \"$QV\" > bin/quorvandelite &&\n"
      "chmod +x bin/quorvandelite && PATH=\"$PWD/bin:$PATH\" || exit 9\n"
      "for input in in*.csv; do\n"
      "  mkdir run && cp $input run/loans.csv && cd run || exit 9\n"
      "  $QV batch " +
      form +
      " loans.csv > single.out; single=$?\n"
      "  (\n" +
      commandOf(GetParam().title, form) +
      ") 2> /dev/null; recipe=$?\n"
      "  cmp -s single.out totals.csv && same=same || same=other\n"
      "  echo \"$input $same $single $recipe\"\n"
      "  cd .. && rm -rf run\n"
      "done\n";
  const ShellResult run = runShell(script, files);
  ASSERT_TRUE(run.exitedWith(0)) << run.output << run.error;
  std::istringstream lines(run.output);
  std::size_t inputs = 0;
  for (std::string input, same; lines >> input >> same;) {
    int single = -1;
    int recipe = -1;
    lines >> single >> recipe;
    ++inputs;
    EXPECT_EQ(same, "same") << input << ":\n" << files.at(input).substr(0, 300);
    EXPECT_EQ(recipe != 0, single != 0)
        << input << ": the single run's status " << single << ", the recipe's " << recipe;
  }
  EXPECT_EQ(inputs, files.size()) << run.output << run.error;
}

constexpr std::pair<const char*, const char*> Forms[] = {
    {"Totals", ""},
    {"Schedule", "--schedule"},
    {"JsonLines", "--format jsonl"},
    {"JsonLinesSchedule", "--format jsonl --schedule"}};

std::vector<RecipeRun> recipeRuns() {
  static std::vector<std::string> names;
  names.reserve(std::size(Recipes) * std::size(Forms));
  std::vector<RecipeRun> runs;
  for (const auto& [name, title] : Recipes) {
    for (const auto& [formName, form] : Forms) {
      names.push_back(std::string(name) + "_" + formName);
      runs.push_back({names.back().c_str(), title, form});
    }
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Recipes, ShardingRecipe, ::testing::ValuesIn(recipeRuns()),
                         [](const ::testing::TestParamInfo<RecipeRun>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv::testing
