// What the program takes from terminfo: the key strings for the decoder,
// the renderer's strings and parameter functions, and no padding anywhere.
#include "terminal/Terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace qv::testing {
namespace {

// Loads terminfo entries by name and checks three results: key strings mapped to scan codes,
// parameter strings filled in with numbers, and strings without padding. The calls that read
// capabilities take no terminal type, so loadType has to come first in each test that uses them. A
// missing entry skips the test instead of failing it. The padding table works on literals and
// loads nothing.
Key scan(int s) { return scanKey(static_cast<std::uint8_t>(s)); }

// Loads a terminal type's description, or says why the test cannot run.
bool loadType(const char* type) {
  // The descriptor is not a terminal, so loading here cannot depend on the test having one.
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool known = terminfo::load(fd, type);
  ::close(fd);
  return known;
}

TEST(TerminfoTest, KeyStringsOfXtermReachTheDecoder) {
  if (!loadType("xterm-256color")) GTEST_SKIP() << "no terminfo entry for xterm-256color";

  const KeyTable table = terminfo::keySequences(keyCapabilities());
  auto has = [&table](std::string_view bytes, Key key) {
    for (const KeySequence& entry : table) {
      // The first entry with these bytes decides, so an earlier duplicate with another key makes
      // the check fail.
      if (entry.bytes == bytes) return entry.key == key;
    }
    return false;
  };
  EXPECT_TRUE(has("\x1bOA", scan(72)));
  EXPECT_TRUE(has("\x1bOD", scan(75)));
  EXPECT_TRUE(has("\x1b[3~", scan(83)));
  EXPECT_TRUE(has("\x1bOP", scan(59)));
  EXPECT_TRUE(has("\x1b[1;2P", scan(84)));   // kf13
  EXPECT_TRUE(has("\x1b[1;5P", scan(94)));   // kf25
  EXPECT_TRUE(has("\x1b[1;3P", scan(104)));  // kf49
  // Shift with the left arrow gives the same scan code as the plain arrow above, 75.
  EXPECT_TRUE(has("\x1b[1;2D", scan(75)));   // kLFT
  EXPECT_TRUE(has("\x1b[Z", scan(15)));

  const KeyTable terminal = terminalKeyTable(table);
  // A lone escape or a plain byte may not be an entry in this table.
  for (const KeySequence& entry : terminal) {
    EXPECT_GE(entry.bytes.size(), 2u);
    EXPECT_EQ(entry.bytes[0], '\x1b');
  }
  KeyDecoder decoder(terminal, true);
  KeyQueue out;
  // Three keys arrive in one piece with nothing between them, so the decoder has to find where
  // each ends. The last, byte 0x7f, comes out as character 8.
  decoder.feed("\x1bOH\x1b[24~\x7f", DecoderTime{1000}, out);
  EXPECT_EQ(std::vector<Key>(out.begin(), out.end()),
            (std::vector<Key>{scan(71), scan(134), characterKey(8)}));
}

TEST(TerminfoTest, ParameterisedStringsAreFilledIn) {
  if (!loadType("xterm-256color")) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  const TerminalCapabilities caps = terminfo::capabilities();
  ASSERT_TRUE(caps.cursorAddress);
  // Arguments count from 0 and the terminal counts from 1, so 4 and 9 are sent as 5 and 10.
  EXPECT_EQ(caps.cursorAddress(4, 9), "\x1b[5;10H");
  EXPECT_EQ(caps.setForeground(3, 0), "\x1b[33m");
  // Colours from 8 up use the bright range: 90 + (12 - 8) = 94, while 3 above is 30 + 3.
  EXPECT_EQ(caps.setForeground(12, 0), "\x1b[94m");
  EXPECT_EQ(caps.setBackground(1, 0), "\x1b[41m");
  EXPECT_EQ(caps.colors, 256);
}

TEST(TerminfoTest, PaddingIsRemovedAndOtherDollarSignsStay) {
  const struct {
    const char* capability;
    const char* sent;
  } cases[] = {
      {"\x1b[%p1%dm$<5>", "\x1b[%p1%dm"},
      {"$<2*/>\x1b[H", "\x1b[H"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"a$<1.5>b$<.5*>c", "abc"},
      {"$<x>", "$<x>"},
      {"$<>", "$<>"},
      {"$<5", "$<5"},
      {"cost $5", "cost $5"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(terminfo::withoutPadding(c.capability), c.sent) << c.capability;
}

// vt100 pads almost everything: none of it may reach the renderer.
TEST(TerminfoTest, NoStringOfAPaddedTerminalKeepsItsPadding) {
  if (!loadType("vt100")) GTEST_SKIP() << "no terminfo entry for vt100";
  const TerminalCapabilities caps = terminfo::capabilities();
  ASSERT_TRUE(caps.cursorAddress);
  EXPECT_EQ(caps.cursorAddress(0, 0), "\x1b[1;1H");
  for (const std::string& text : {caps.exitAttributes, caps.bold, caps.blink, caps.clearScreen,
                                  terminfo::text("el"), terminfo::text("cuf1")})
    EXPECT_EQ(text.find("$<"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::testing
