// Keys beyond the digits, typed into the real program as a UTF-8 xterm
// sends them: characters of code page 437 from other keyboards, Ctrl and
// Alt chords, Shift+Tab, the function and cursor keys. Their echoes and
// what they do to the number typed are held to fixtures that the web page's
// tests type the same keys against (web/tests/page.test.mjs), so that each
// key means one thing in both.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/ScreenFixture.h"
#include "tests/e2e/SessionSteps.h"

namespace qv::e2e {
namespace {

// One key of each kind on the amount's line, after "12": each shows in its
// cell (a key without a character as a blank cell, Tab up to the next
// eighth column), and the number ends at the first that is not a digit.
TEST(KeysTest, EveryKindOfKeyEchoesOnTheAmountLineAndEndsTheNumber) {
  PtySession session(programOptions());
  ASSERT_TRUE(waitForTitleScreen(session));
  ASSERT_TRUE(typeAndSeeScreen(session, " ", "entry_amount.txt"));
  const std::string keys = std::string("12") +
                           "\xc3\xa9"      // é
                           "5"             //
                           "\xc3\xbc"      // ü
                           "\xc2\xa3"      // £
                           "\xc2\xbd"      // ½
                           "\xe2\x95\x90"  // ═, a box line
                           "\x01"          // Ctrl+A
                           "\x1bx"         // Alt+X
                           "\x1b[Z"        // Shift+Tab
                           "\x1b[15~"      // F5
                           "\x1b[A"        // Up
                           "\x1b[1;5D"     // Ctrl+Left
                           "\t"            // Tab
                           "7";
  ASSERT_TRUE(typeAndSeeScreen(session, keys, "entry_typed_keys.txt"));
  ASSERT_TRUE(typeAndSeeScreen(session, "\r10\r12\r", "payment_menu_12.txt"));
  terminate(session);
}

// 12, then one key that is not a digit, then 5: the amount is 12 whichever
// key it was, so the payment is 1.06 (not the 10.99 of 125).
TEST(KeysTest, AKeyThatIsNotADigitEndsTheAmount) {
  PtySession session(programOptions());
  ASSERT_TRUE(waitForTitleScreen(session));
  for (const char* key : {"\xc3\xa9", "\x01", "\x1b[Z", "\x1bx", "\x1b[15~"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(key)));
    ASSERT_TRUE(typeAndSeeScreen(session, " ", "entry_amount.txt"));
    ASSERT_TRUE(
        typeAndSeeScreen(session, std::string("12") + key + "5\r10\r12\r", "payment_menu_12.txt"));
    ASSERT_TRUE(typeAndSee(session, "3\rR", 21, "              Press SPACEBAR"));
  }
  terminate(session);
}

}  // namespace
}  // namespace qv::e2e
