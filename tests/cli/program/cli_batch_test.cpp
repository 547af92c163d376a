// `batch` as a filter: shards run by GNU parallel or xargs, by the README's
// recipes, give the single run's output byte for byte, and the CSV it
// writes reads back with Python's csv module, as a spreadsheet would read it.
#include <gtest/gtest.h>

#include "tests/cli/program/LoanFiles.h"
#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

bool haveParallel() { return runShell("command -v parallel").exitedWith(0); }

// The README's ways of sharing a file among the cores, as shell commands
// around `batch` (with its options): each reads loans.csv, writes
// sharded.out, and ends with a status other than 0 when a shard's line
// failed. Pieces of 500 lines, so that the test's file makes a dozen.
struct ShardingRecipe {
  const char* name;
  std::string (*command)(const std::string& batch);
};

const ShardingRecipe ShardingRecipes[] = {
    {"ParallelPipe",
     [](const std::string& batch) {
       return "parallel --will-cite --pipe -N 500 --keep-order " + batch +
              " --line-offset '$(( ({#}-1)*500 ))' < loans.csv > sharded.out";
     }},
    {"SplitParallelCat",
     [](const std::string& batch) {
       return "split -l 500 -d -a 4 loans.csv piece. && parallel --will-cite '" + batch +
              " --line-offset $(( ({#}-1)*500 )) {} > {}.out' ::: piece.????; status=$?; "
              "cat piece.????.out > sharded.out; rm piece.*; [ $status -eq 0 ]";
     }},
    {"SplitXargsCat",
     [](const std::string& batch) {
       return "split -l 500 -d -a 4 loans.csv piece. && ls piece.???? | xargs -P 4 -I{} sh -c '" +
              batch +
              " --line-offset $(expr ${1#piece.} \\* 500) $1 > $1.out' sh {}; status=$?; "
              "cat piece.????.out > sharded.out; rm piece.*; [ $status -eq 0 ]";
     }},
};

void PrintTo(const ShardingRecipe& recipe, std::ostream* out) { *out << recipe.name; }

class BatchSharding : public ::testing::TestWithParam<ShardingRecipe> {};

TEST_P(BatchSharding, GivesTheSingleRunsOutputByteForByte) {
  if (!haveParallel()) GTEST_SKIP() << "GNU parallel is not installed";
  const FolderFiles files = {
      {"loans.csv", mixedLoanFile(QUORVANDELITE_SANITIZED ? 2000 : 6000, 11)}};
  for (const std::string options :
       {"", "--schedule", "--format jsonl", "--format jsonl --schedule"}) {
    const std::string batch = "$QV batch " + options;
    const ShellResult run =
        runShell(batch + " loans.csv > single.out; echo single $?; (" + GetParam().command(batch) +
                     ") || echo sharded failed; "
                     "cmp single.out sharded.out && echo same; "
                     "wc -l < single.out",
                 files);
    ASSERT_TRUE(run.exitedWith(0)) << run.error;
    // Some lines fail, so the single run ends with status 1 after every
    // line, and the sharded run reports the shards that did.
    EXPECT_EQ(run.output.substr(0, run.output.rfind("same\n") + 5),
              "single 1\nsharded failed\nsame\n")
        << options << ": " << run.output << run.error;
    EXPECT_GT(std::stol(run.output.substr(run.output.rfind("same\n") + 5)),
              (QUORVANDELITE_SANITIZED ? 1600 : 5000))
        << options;
  }
}

INSTANTIATE_TEST_SUITE_P(Recipes, BatchSharding, ::testing::ValuesIn(ShardingRecipes),
                         [](const ::testing::TestParamInfo<ShardingRecipe>& info) {
                           return std::string(info.param.name);
                         });

TEST(BatchCsv, ReadsBackWithPythonsCsvModule) {
  const FolderFiles files = {{"loans.csv", mixedLoanFile(1000, 5)}, {"check.py", R"(import csv, sys
name, columns = sys.argv[1], int(sys.argv[2])
with open(name, newline='') as f:
    rows = list(csv.reader(f))
header, records = rows[0], rows[1:]
assert len(header) == columns, header
for row in records:
    assert len(row) == columns, row
    error = row[-1]
    for field in row[:-1]:
        if field:
            float(field)  # every figure is a number a spreadsheet reads
    if not error:
        assert all(row[:-1]), row
print(len(records), sum(1 for row in records if row[-1]))
)"}};
  const ShellResult run = runShell(
      "$QV batch loans.csv > totals.csv; $QV batch --schedule loans.csv > rows.csv; "
      "$QV schedule 100000 6 360 --format csv > one.csv; "
      "python3 check.py totals.csv 9 && python3 check.py rows.csv 6 && "
      "python3 -c \"import csv; r = list(csv.reader(open('one.csv'))); "
      "assert r[0] == ['month','balance','interest','interest_to_date'] and len(r) == 361; "
      "print(r[-1])\"",
      files);
  ASSERT_TRUE(run.exitedWith(0)) << run.output << run.error;
  EXPECT_EQ(run.output.substr(run.output.rfind('[')), "['360', '0.00', '2.94', '115832.17']\n");
}

}  // namespace
}  // namespace qv::testing
