// The CSV that `batch` writes reads back with Python's csv module, as a
// spreadsheet would read it. (Its sharding recipes are tested in
// cli_sharding_recipes_test.cpp.)
#include <gtest/gtest.h>

#include "tests/cli/program/LoanFiles.h"
#include "tests/cli/program/ShellRun.h"

namespace qv::testing {
namespace {

// Runs the program on a mixed loan file and on one plain schedule, then has Python check that each
// record has the header's width, that its figures parse as numbers, and that a record without an
// error has no empty field.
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
  // Semicolons follow the program's runs, so their exit statuses are not checked; && joins the
  // Python checks, so one failing fails the whole command. The 361 rows are the header and 360
  // months.
  const ShellResult run = runShell(
      "$QV batch loans.csv > totals.csv; $QV batch --schedule loans.csv > rows.csv; "
      "$QV schedule 100000 6 360 --format csv > one.csv; "
      "python3 check.py totals.csv 9 && python3 check.py rows.csv 6 && "
      "python3 -c \"import csv; r = list(csv.reader(open('one.csv'))); "
      "assert r[0] == ['month','balance','interest','interest_to_date'] and len(r) == 361; "
      "print(r[-1])\"",
      files);
  ASSERT_TRUE(run.exitedWith(0)) << run.output << run.error;
  // The counts that check.py prints come first, so the last '[' opens the printed final row.
  EXPECT_EQ(run.output.substr(run.output.rfind('[')), "['360', '0.00', '2.94', '115832.17']\n");
}

}  // namespace
}  // namespace qv::testing
