// A whole session as a person would type it, start to end, on the headless
// terminal. Also the session that runs under valgrind.
#include <gtest/gtest.h>

#include "tests/calculator/CalculatorFixture.h"

namespace qv::testing {
namespace {

TEST(FullSession, EveryScreenFromTitleToTheEnd) {
  CalculatorRun run;
  run.script()
      .type("a ")                // a dropped key, then on
      .type("10900\b\b\b000\r")  // a typing mistake taken back
      .type("10\r12\r")
      .type("7\r")       // not a choice: the menu again
      .type("2\r900\r")  // the override
      .type("1\r")       // the schedule: one page, then its totals
      .press(pcKey(PcKey::F1))
      .type("k")
      .type("3\r")  // the restart prompt
      .type("zR")   // z is dropped, R starts over
      .type(" 1000\r5\r12\r")
      .type("4\r");
  EXPECT_EQ(run.run(), Outcome::Ended);
  EXPECT_TRUE(run.script().scriptDone());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row(r), "") << r;
  EXPECT_EQ(run.attribute(1, 1), 0x1F);
}

TEST(FullSession, AThousandRestartsDoNotGrowAnything) {
  CalculatorRun run;
  for (int i = 0; i < 1000; ++i) run.script().type(" 1000\r5\r12\r3\rR");
  run.script().type("x");
  EXPECT_EQ(run.run(), Outcome::Ended);
  EXPECT_TRUE(run.script().scriptDone());
}

}  // namespace
}  // namespace qv::testing
