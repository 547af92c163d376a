#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/Terminal.h"
#include "terminal/KeyDecoder.h"

namespace qv::testing {
namespace {

using Keys = std::vector<Key>;

constexpr DecoderTime Start{1000};

Key ch(char c) { return characterKey(static_cast<std::uint8_t>(c)); }
Key code(int c) { return characterKey(static_cast<std::uint8_t>(c)); }
Key scan(int s) { return scanKey(static_cast<std::uint8_t>(s)); }

Keys drain(KeyQueue& queue) {
  Keys keys(queue.begin(), queue.end());
  queue.clear();
  return keys;
}

// Feeds `bytes` in one read, then lets the escape wait run out.
Keys decodeAll(std::string_view bytes, bool utf8) {
  KeyDecoder decoder(builtInKeyTable(), utf8);
  KeyQueue out;
  decoder.feed(bytes, Start, out);
  decoder.tick(Start + EscapeWait, out);
  return drain(out);
}

// The same bytes, one read per byte, all within the escape wait.
Keys decodeByteByByte(std::string_view bytes, bool utf8) {
  KeyDecoder decoder(builtInKeyTable(), utf8);
  KeyQueue out;
  for (char b : bytes) decoder.feed(std::string_view(&b, 1), Start, out);
  decoder.tick(Start + EscapeWait, out);
  return drain(out);
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      shown += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      shown += hex;
    }
  }
  return shown;
}

std::string describe(const Keys& keys) {
  std::string shown;
  for (const Key& key : keys) {
    shown += key.code != 0 ? std::to_string(key.code) : "0/" + std::to_string(key.scanCode);
    shown += ' ';
  }
  return shown;
}

struct Row {
  std::string bytes;
  Keys expected;
  bool utf8 = false;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // Characters and control bytes.
      {"a", {ch('a')}},
      {"X", {ch('X')}},
      {" ", {ch(' ')}},
      {"\r", {code(13)}},
      {"\n", {code(10)}},
      {"\t", {code(9)}},
      {"\x08", {code(8)}},
      {"\x7f", {code(8)}},
      {"\x1c", {code(28)}},
      {"\x1d", {code(29)}},
      {std::string(1, '\0'), {scan(3)}},
      {"\x1b", {code(27)}},
      // Cursor and editing keys, CSI and SS3 forms.
      {"\x1b[A", {scan(72)}},
      {"\x1bOA", {scan(72)}},
      {"\x1b[B", {scan(80)}},
      {"\x1bOB", {scan(80)}},
      {"\x1b[C", {scan(77)}},
      {"\x1b[D", {scan(75)}},
      {"\x1bOD", {scan(75)}},
      {"\x1b[H", {scan(71)}},
      {"\x1bOH", {scan(71)}},
      {"\x1b[F", {scan(79)}},
      {"\x1bOF", {scan(79)}},
      {"\x1b[1~", {scan(71)}},
      {"\x1b[7~", {scan(71)}},
      {"\x1b[4~", {scan(79)}},
      {"\x1b[8~", {scan(79)}},
      {"\x1b[5~", {scan(73)}},
      {"\x1b[6~", {scan(81)}},
      {"\x1b[2~", {scan(82)}},
      {"\x1b[3~", {scan(83)}},
      {"\x1b[Z", {scan(15)}},
      // Function keys.
      {"\x1bOP", {scan(59)}},
      {"\x1bOQ", {scan(60)}},
      {"\x1bOR", {scan(61)}},
      {"\x1bOS", {scan(62)}},
      {"\x1b[11~", {scan(59)}},
      {"\x1b[15~", {scan(63)}},
      {"\x1b[17~", {scan(64)}},
      {"\x1b[21~", {scan(68)}},
      {"\x1b[23~", {scan(133)}},
      {"\x1b[24~", {scan(134)}},
      {"\x1b[[A", {scan(59)}},
      {"\x1b[[E", {scan(63)}},
      // Function keys with Shift (2), Alt (3) and Ctrl (5).
      {"\x1b[1;2P", {scan(84)}},
      {"\x1bO2P", {scan(84)}},
      {"\x1b[1;2S", {scan(87)}},
      {"\x1b[21;2~", {scan(93)}},
      {"\x1b[1;5P", {scan(94)}},
      {"\x1b[21;5~", {scan(103)}},
      {"\x1b[1;3P", {scan(104)}},
      {"\x1b[21;3~", {scan(113)}},
      {"\x1b[23;2~", {scan(135)}},
      {"\x1b[24;5~", {scan(138)}},
      {"\x1b[24;3~", {scan(140)}},
      // Modified cursor keys.
      {"\x1b[1;2A", {scan(72)}},
      {"\x1b[1;2D", {scan(75)}},
      {"\x1b[1;5D", {scan(115)}},
      {"\x1b[1;5C", {scan(116)}},
      {"\x1b[1;5F", {scan(117)}},
      {"\x1b[6;5~", {scan(118)}},
      {"\x1b[1;5H", {scan(119)}},
      {"\x1b[5;5~", {scan(132)}},
      {"\x1b[1;5A", {scan(141)}},
      {"\x1b[3;5~", {scan(147)}},
      {"\x1b[1;3A", {scan(152)}},
      {"\x1b[1;6C", {scan(116)}},  // Ctrl+Shift: Ctrl
      {"\x1b[1;7D", {scan(155)}},  // Ctrl+Alt: Alt
      // Alt with letters and digits, either case.
      {"\x1bq", {scan(16)}},
      {"\x1bQ", {scan(16)}},
      {"\x1bw", {scan(17)}},
      {"\x1bp", {scan(25)}},
      {"\x1b"
       "a",
       {scan(30)}},
      {"\x1bl", {scan(38)}},
      {"\x1bz", {scan(44)}},
      {"\x1bx", {scan(45)}},
      {"\x1bm", {scan(50)}},
      {"\x1bO", {scan(24)}},  // Alt+O, once no SS3 byte follows
      {"\x1b[", {code(27), ch('[')}},
      {"\x1b"
       "1",
       {scan(120)}},
      {"\x1b"
       "9",
       {scan(128)}},
      {"\x1b"
       "0",
       {scan(129)}},
      // The keypad in application mode.
      {"\x1bOM", {code(13)}},
      {"\x1bOq", {ch('1')}},
      // Several keys in one read, in order.
      {"\x1b[Ax", {scan(72), ch('x')}},
      {"ab\x1b[Bc", {ch('a'), ch('b'), scan(80), ch('c')}},
      {"\x1b[A\x1b[B\x1bOP", {scan(72), scan(80), scan(59)}},
      {"\x1bqa", {scan(16), ch('a')}},
      // Unknown complete sequences are dropped; what follows survives.
      {"\x1b[200~x", {ch('x')}},
      {"\x1b[?1;2c", {}},
      {"\x1b[99~y", {ch('y')}},
      {"\x1b[1;2 q", {}},
      {"\x1bOzb", {ch('b')}},
      // An Esc that starts nothing known is Esc; the bytes after it are keys.
      {"\x1b!", {code(27), ch('!')}},
      {"\x1b\x1b", {code(27), code(27)}},
      {"\x1b\x1b[A", {code(27), scan(72)}},
      {"\x1b\r", {code(27), code(13)}},
      {"\x1b[1;5", {code(27), ch('['), ch('1'), ch(';'), ch('5')}},
      {"\x1b[\x01", {code(27), ch('['), code(1)}},
      {"\x1b[1\x1b[A", {code(27), ch('['), ch('1'), scan(72)}},
      // Without UTF-8 the upper half passes through as codes.
      {"\x82", {code(130)}},
      {"\xff", {code(255)}},
      {"\xc3\xa9", {code(0xC3), code(0xA9)}},
      // UTF-8: back to code page 437, or dropped.
      {"\xc3\xa9", {code(130)}, true},      // e acute
      {"\xc3\xbc", {code(129)}, true},      // u umlaut
      {"\xe2\x95\x94", {code(201)}, true},  // double top-left corner
      {"\xe2\x96\x88", {code(219)}, true},  // full block
      {"\xc2\xa0", {code(255)}, true},      // no-break space
      {"\xe2\x98\xba", {code(1)}, true},    // white smiling face
      {"a\xc3\xa9"
       "b",
       {ch('a'), code(130), ch('b')},
       true},
      {"\x1b\xc3\xa9", {code(27), code(130)}, true},
      {"\xe2\x82\xac", {}, true},              // euro sign: no code
      {"\xf0\x9f\x98\x80x", {ch('x')}, true},  // emoji: no code
      {"\x80x", {ch('x')}, true},              // stray continuation
      {"\xc0\xaf", {}, true},                  // overlong slash
      {"\xed\xa0\x80", {}, true},              // surrogate
      {"\xc3"
       "a",
       {ch('a')},
       true},                  // cut short
      {"\xe2\x95", {}, true},  // cut short by the end
      {"\x7f", {code(8)}, true},
  };
  return table;
}

TEST(KeyDecoderTest, TableOfSequences) {
  for (const Row& row : rows()) {
    const Keys got = decodeAll(row.bytes, row.utf8);
    EXPECT_EQ(got, row.expected) << "bytes " << printable(row.bytes) << (row.utf8 ? " (utf8)" : "")
                                 << ": got " << describe(got) << "wanted "
                                 << describe(row.expected);
  }
}

// However the terminal splits its writes, the keys are the same.
TEST(KeyDecoderTest, ByteByByteGivesTheSameKeys) {
  for (const Row& row : rows()) {
    const Keys got = decodeByteByByte(row.bytes, row.utf8);
    EXPECT_EQ(got, row.expected) << "bytes " << printable(row.bytes) << (row.utf8 ? " (utf8)" : "")
                                 << ": got " << describe(got);
  }
}

TEST(KeyDecoderTest, LoneEscapeComesOutAfterTheWait) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  decoder.feed("\x1b", Start, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.deadline(), Start + EscapeWait);
  decoder.tick(Start + EscapeWait - DecoderTime{1}, out);
  EXPECT_TRUE(out.empty());
  decoder.tick(Start + EscapeWait, out);
  EXPECT_EQ(drain(out), Keys{code(27)});
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  decoder.feed("\x1b[", Start, out);
  decoder.feed("1;5", Start + DecoderTime{10}, out);
  EXPECT_TRUE(out.empty());
  decoder.feed("D", Start + DecoderTime{20}, out);
  EXPECT_EQ(drain(out), Keys{scan(115)});
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// The wait runs from the newest byte, so a slow but steady sequence completes.
TEST(KeyDecoderTest, WaitRestartsWithEachByte) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  decoder.feed("\x1b", Start, out);
  decoder.feed("[", Start + DecoderTime{40}, out);
  decoder.tick(Start + DecoderTime{60}, out);
  EXPECT_TRUE(out.empty());
  decoder.feed("A", Start + DecoderTime{80}, out);
  EXPECT_EQ(drain(out), Keys{scan(72)});
}

// Bytes that waited past their time are settled before newer bytes join them,
// even when nobody ticked.
TEST(KeyDecoderTest, StaleEscapeIsSettledBeforeNewBytes) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  decoder.feed("\x1b", Start, out);
  decoder.feed("[A\x1b[B", Start + EscapeWait + DecoderTime{10}, out);
  EXPECT_EQ(drain(out), (Keys{code(27), ch('['), ch('A'), scan(80)}));
}

TEST(KeyDecoderTest, KeysBeforeAnUnfinishedSequenceComeOutAtOnce) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  decoder.feed("ab\x1bO", Start, out);
  EXPECT_EQ(drain(out), (Keys{ch('a'), ch('b')}));
  decoder.feed("P", Start + DecoderTime{5}, out);
  EXPECT_EQ(drain(out), Keys{scan(59)});
}

TEST(KeyDecoderTest, SplitUtf8CharacterWaitsForItsRest) {
  KeyDecoder decoder(builtInKeyTable(), true);
  KeyQueue out;
  decoder.feed("\xe2\x95", Start, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.deadline().has_value());
  decoder.feed("\x9d", Start + DecoderTime{3}, out);
  EXPECT_EQ(drain(out), Keys{code(188)});
}

// A parameter run that never ends must not hold back the keys behind it.
TEST(KeyDecoderTest, EndlessSequenceIsGivenUpWithoutATick) {
  KeyDecoder decoder(builtInKeyTable(), false);
  KeyQueue out;
  decoder.feed("\x1b[" + std::string(40, '1') + "x", Start, out);
  const Keys keys = drain(out);
  ASSERT_EQ(keys.size(), 43u);
  EXPECT_EQ(keys.front(), code(27));
  EXPECT_EQ(keys[1], ch('['));
  EXPECT_EQ(keys.back(), ch('x'));
  EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// An earlier entry of the table wins over a later one with the same bytes,
// which is how the terminal's own strings override the built-in forms.
TEST(KeyDecoderTest, FirstEntryWinsOnAClash) {
  KeyTable table{{"\x1b[A", scan(59)}};
  const KeyTable builtIn = builtInKeyTable();
  table.insert(table.end(), builtIn.begin(), builtIn.end());
  KeyDecoder decoder(table, false);
  KeyQueue out;
  decoder.feed("\x1b[A\x1b[B", Start, out);
  EXPECT_EQ(drain(out), (Keys{scan(59), scan(80)}));
}

}  // namespace
}  // namespace qv::testing
