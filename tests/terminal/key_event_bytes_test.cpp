// A window's key events through the bytes an xterm sends for them and the
// key decoder: each must come out as the key the terminal gives for the same
// keystroke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/ScanCodes.h"
#include "terminal/KeyDecoder.h"
#include "terminal/KeyEventBytes.h"
#include "terminal/XtermKeyForms.h"

namespace qv::testing {
namespace {

using Keys = std::vector<Key>;

// Taking an int lets the tables pass both character literals and codes above 127: code('5') is 53,
// and code(130) keeps its value through the cast to an unsigned byte.
Key code(int c) { return characterKey(static_cast<std::uint8_t>(c)); }
Key scan(int s) { return scanKey(static_cast<std::uint8_t>(s)); }

// The bytes of one key event, decoded as the terminal decodes a read.
Keys decode(const std::string& bytes) {
  // UTF-8 decoding has to be on, since the characters outside ASCII are expected as UTF-8. With
  // false, the bytes C3 A9 would come out as the two codes 195 and 169 instead of the single code
  // 130.
  KeyDecoder decoder(builtInKeyTable(), true);
  KeyQueue out;
  // Only the distance from this time to the tick matters, so its value is arbitrary.
  constexpr DecoderTime start{1000};
  decoder.feed(bytes, start, out);
  // A lone Esc, or one that could still begin a sequence, is held back until the wait has run out.
  // Without this tick the Esc row would decode to no keys at all.
  decoder.tick(start + EscapeWait, out);
  return Keys(out.begin(), out.end());
}

// A key with a character prints as its decimal code, one without as "0/" and its scan code: Esc
// followed by Up reads "27 0/72 ".
std::string describe(const Keys& keys) {
  std::string shown;
  for (const Key& key : keys)
    shown += (key.code != 0 ? std::to_string(key.code) : "0/" + std::to_string(key.scanCode)) + ' ';
  return shown;
}

// The bytes and the keys are stated separately so that a failure tells the encoding from the
// decoding. They can differ in kind: the euro sign has three bytes but no key, while a dead key
// has neither.
struct Row {
  const char* what;
  KeyEvent event;
  std::string bytes;
  Keys keys;
};

KeyEvent plain(const char* key, const char* physical = "") { return {key, physical}; }
// The modifier doesn't change the character, so the caller passes the key as already shifted: "A",
// not "a".
KeyEvent shift(const char* key, const char* physical = "") {
  return {.key = key, .code = physical, .shift = true};
}
// The physical key can decide the result: Ctrl with a Cyrillic letter on KeyA is expected to send
// byte 1, just as Ctrl+A does.
KeyEvent ctrl(const char* key, const char* physical = "") {
  return {.key = key, .code = physical, .ctrl = true};
}
KeyEvent alt(const char* key, const char* physical = "") {
  return {.key = key, .code = physical, .alt = true};
}

TEST(KeyEventBytesTest, EachKeyComesOutAsTheTerminalGivesIt) {
  // Some literals are split after "\x1b" because a hex escape swallows every hex digit that
  // follows, so "\x1b1" would be read as one oversized escape. The NUL byte is built with a count,
  // since a plain literal would end at it and give an empty string.
  const std::vector<Row> rows = {
      // Characters: ASCII, and code page 437's others as UTF-8.
      {"a digit", plain("5", "Digit5"), "5", {code('5')}},
      {"a capital", shift("A", "KeyA"), "A", {code('A')}},
      {"the space bar", plain(" ", "Space"), " ", {code(' ')}},
      {"e acute", plain("é", "Digit2"), "\xc3\xa9", {code(130)}},
      {"u umlaut", plain("ü"), "\xc3\xbc", {code(129)}},
      {"the pound", shift("£"), "\xc2\xa3", {code(156)}},
      {"one half", plain("½"), "\xc2\xbd", {code(171)}},
      {"a box line", plain("═"), "\xe2\x95\x90", {code(205)}},
      {"a character code page 437 lacks", plain("€"), "\xe2\x82\xac", {}},
      // Ctrl with a character.
      {"Ctrl+A", ctrl("a", "KeyA"), "\x01", {code(1)}},
      {"Ctrl+Shift+A",
       {.key = "A", .code = "KeyA", .shift = true, .ctrl = true},
       "\x01",
       {code(1)}},
      {"Ctrl+L", ctrl("l", "KeyL"), "\x0c", {code(12)}},
      {"Ctrl+[ is Esc", ctrl("[", "BracketLeft"), "\x1b", {code(27)}},
      {"Ctrl+\\", ctrl("\\", "Backslash"), "\x1c", {code(28)}},
      {"Ctrl+Space", ctrl(" ", "Space"), std::string(1, '\0'), {scan(3)}},
      {"Ctrl+2", ctrl("2", "Digit2"), std::string(1, '\0'), {scan(3)}},
      {"Ctrl+6", ctrl("6", "Digit6"), "\x1e", {code(30)}},
      {"Ctrl+8", ctrl("8", "Digit8"), "\x7f", {code(8)}},
      {"Ctrl+/ is Ctrl+_", ctrl("/", "Slash"), "\x1f", {code(31)}},
      {"Ctrl+? is DEL",
       {.key = "?", .code = "Slash", .shift = true, .ctrl = true},
       "\x7f",
       {code(8)}},
      {"Ctrl+1 is the digit", ctrl("1", "Digit1"), "1", {code('1')}},
      {"Ctrl on a Cyrillic layout takes the key's letter", ctrl("ф", "KeyA"), "\x01", {code(1)}},
      // Alt: Esc before the key's bytes.
      {"Alt+X", alt("x", "KeyX"), "\x1bx", {scan(45)}},
      {"Alt+Shift+X",
       {.key = "X", .code = "KeyX", .shift = true, .alt = true},
       "\x1bX",
       {scan(45)}},
      {"Alt+1",
       alt("1", "Digit1"),
       "\x1b"
       "1",
       {scan(120)}},
      {"Alt+e acute", alt("é"), "\x1b\xc3\xa9", {code(27), code(130)}},
      {"Ctrl+Alt+A",
       {.key = "a", .code = "KeyA", .ctrl = true, .alt = true},
       "\x1b\x01",
       {code(27), code(1)}},
      {"AltGr's @ is a character",
       {.key = "@", .code = "KeyQ", .ctrl = true, .alt = true, .altGraph = true},
       "@",
       {code('@')}},
      // The editing keys.
      {"Enter", plain("Enter", "Enter"), "\r", {code(13)}},
      {"Shift+Enter", shift("Enter", "Enter"), "\r", {code(13)}},
      {"Backspace", plain("Backspace"), "\x7f", {code(8)}},
      {"Ctrl+Backspace", ctrl("Backspace"), "\x08", {code(8)}},
      {"Esc", plain("Escape"), "\x1b", {code(27)}},
      {"Alt+Esc", alt("Escape"), "\x1b\x1b", {code(27), code(27)}},
      {"Tab", plain("Tab"), "\t", {code(9)}},
      {"Shift+Tab", shift("Tab"), "\x1b[Z", {scan(15)}},
      // The keys without a character, plain and with modifiers.
      {"Up", plain("ArrowUp"), "\x1b[A", {scan(72)}},
      {"Left", plain("ArrowLeft"), "\x1b[D", {scan(75)}},
      {"Ctrl+Left", ctrl("ArrowLeft"), "\x1b[1;5D", {scan(115)}},
      {"Alt+Up", alt("ArrowUp"), "\x1b[1;3A", {scan(152)}},
      {"Home", plain("Home"), "\x1b[H", {scan(71)}},
      {"PageDown", plain("PageDown"), "\x1b[6~", {scan(81)}},
      {"Delete", plain("Delete"), "\x1b[3~", {scan(83)}},
      {"F1", plain("F1"), "\x1bOP", {scan(59)}},
      {"Shift+F1", shift("F1"), "\x1b[1;2P", {scan(84)}},
      {"F5", plain("F5"), "\x1b[15~", {scan(63)}},
      {"Ctrl+F10", ctrl("F10"), "\x1b[21;5~", {scan(103)}},
      {"Alt+F12", alt("F12"), "\x1b[24;3~", {scan(140)}},
      {"Ctrl+Alt+Shift+F5 is Alt's",
       {.key = "F5", .code = "F5", .shift = true, .ctrl = true, .alt = true},
       "\x1b[15;8~",
       {scan(108)}},
      // Keys that send nothing.
      {"Shift alone", shift("Shift", "ShiftLeft"), "", {}},
      {"a dead key", plain("Dead", "BracketLeft"), "", {}},
      {"an unknown key", plain("Unidentified"), "", {}},
      {"a key of the window's own (Meta)", {.key = "c", .code = "KeyC", .meta = true}, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string bytes = terminalBytesOf(row.event);
    EXPECT_EQ(bytes, row.bytes);
    // This decodes the bytes actually produced, not the row's expected ones, so the check covers
    // the whole path from event to key.
    const Keys keys = decode(bytes);
    EXPECT_EQ(keys, row.keys) << describe(keys);
  }
}

// The loop casts each number from 0 up to F12, so it relies on those PcKey values having no gaps,
// and a key placed after F12 would not be tested.
TEST(KeyEventBytesTest, EveryKeyWithoutACharacterDecodesAsItsPcKeyUnderEveryModifier) {
  for (int key = 0; key <= static_cast<int>(PcKey::F12); ++key) {
    // Bit 1 is Shift, 2 is Alt and 4 is Ctrl; xterm's modifier parameter is one more than their
    // sum. Bits 6, Ctrl with Alt, give parameter 7 and are expected as the Alt key.
    for (int bits = 0; bits < 8; ++bits) {
      const auto pc = static_cast<PcKey>(key);
      // Alt wins over Ctrl, Ctrl over Shift.
      const Modifier held = bits & 2   ? Modifier::Alt
                            : bits & 4 ? Modifier::Ctrl
                            : bits & 1 ? Modifier::Shift
                                       : Modifier::None;
      SCOPED_TRACE("key " + std::to_string(key) + ", modifier bits " + std::to_string(bits));
      // Each sequence must give exactly one key. For F5 with all three modifiers, parameter 8
      // gives "\x1b[15;8~", which decodes to scan code 108, the same as Alt+F5.
      EXPECT_EQ(decode(xtermKeySequence(pc, 1 + bits)), Keys{pcKey(pc, held)});
    }
  }
}

TEST(KeyEventBytesTest, TextComesAsTypedWithItsLineEndsAsEnter) {
  // All three line ends are covered, and CR LF must shrink to a single CR, or one line end would
  // press Enter twice.
  EXPECT_EQ(terminalBytesOfText("1000\n12\r\n36\r"), "1000\r12\r36\r");
  // The line feed must arrive as code 13; sent unchanged, it would decode as code 10. The pound
  // sign travels as UTF-8 and returns as its code page 437 code, 156.
  EXPECT_EQ(decode(terminalBytesOfText("£5\n")), (Keys{code(156), code('5'), code(13)}));
}

}  // namespace
}  // namespace qv::testing
