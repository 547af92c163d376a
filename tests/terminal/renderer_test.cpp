// The renderer: bytes out for a model and a shadow, checked both as exact
// bytes (where the count of moves and attribute changes is the point) and
// through a tiny terminal (where what ends up on the screen is the point).
#include "terminal/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "terminal/CodePage437.h"
#include "tests/terminal/MiniTerminal.h"
#include "tests/terminal/XtermCapabilities.h"

namespace qv::testing {
namespace {

// PC colour -> terminal colour: bits 0 and 2 swapped, bright ones + 8.
constexpr int TerminalColorOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

const std::string Civis = "\x1b[?25l";
const std::string Cnorm = "\x1b[?12l\x1b[?25h";
const std::string Sgr0 = "\x1b(B\x1b[m";

std::string cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

struct Rig {
  explicit Rig(TerminalSize terminalSize = {}, int colors = 256, bool deferredWrap = true)
      : caps(xtermCapabilities(colors)),
        size(terminalSize),
        term(terminalSize.rows, terminalSize.columns, deferredWrap) {
    caps.eatNewlineGlitch = deferredWrap;
  }

  std::string frame(bool cursorShown = false) {
    std::string bytes = renderFrame(screen, cursorShown, shadow, {size, caps, utf8});
    term.feed(bytes);
    return bytes;
  }
  std::string finalFrame() {
    std::string bytes = renderFinalFrame(screen, shadow, {size, caps, utf8});
    term.feed(bytes);
    return bytes;
  }
  void put(int row, int column, std::uint8_t code, std::uint8_t attribute = 0x07) {
    screen.at(row, column) = ScreenCell{code, attribute};
  }

  TextScreen screen;
  TerminalShadow shadow;
  TerminalCapabilities caps;
  TerminalSize size;
  bool utf8 = true;
  MiniTerminal term;
};

std::string expectedGlyph(std::uint8_t code, bool utf8) {
  if (code == 0) return " ";
  return utf8 ? std::string(utf8Glyph(code)) : std::string(1, asciiGlyph(code));
}

// Every model cell appears on the terminal in its glyph and colours.
void expectShowsModel(const Rig& rig) {
  const int top = (rig.size.rows - ScreenRows) / 2;
  const int left = (rig.size.columns - ScreenColumns) / 2;
  const bool sixteen = rig.caps.colors >= 16;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const ScreenCell& want = rig.screen.at(row, column);
      const MiniCell& shown = rig.term.at(top + row - 1, left + column - 1);
      const int foreground = foregroundOf(want.cellAttribute);
      const bool same = shown.glyph == expectedGlyph(want.character, rig.utf8) &&
                        shown.foreground == (sixteen ? TerminalColorOfPc[foreground]
                                                     : TerminalColorOfPc[foreground & 7]) &&
                        shown.bold == (!sixteen && foreground >= 8) &&
                        shown.background == TerminalColorOfPc[backgroundOf(want.cellAttribute)] &&
                        shown.blink == blinksIn(want.cellAttribute);
      ASSERT_TRUE(same) << "cell " << row << "," << column << ": code " << int{want.character}
                        << " attribute " << int{want.cellAttribute} << " shows '" << shown.glyph
                        << "' fg " << shown.foreground << " bg " << shown.background
                        << (shown.bold ? " bold" : "") << (shown.blink ? " blink" : "");
    }
  }
}

TEST(Renderer, FirstFrameHidesTheCursorAndPaintsEveryRowOnceInOneAttribute) {
  Rig rig;
  std::string expected = Civis;
  for (int row = 1; row <= ScreenRows; ++row) {
    expected += cup(row, 1);
    if (row == 1) expected += Sgr0 + "\x1b[37m\x1b[40m";
    expected += std::string(ScreenColumns, ' ');
  }
  EXPECT_EQ(rig.frame(), expected);
  expectShowsModel(rig);
  EXPECT_FALSE(rig.term.cursorVisible());
  EXPECT_EQ(rig.frame(), "") << "nothing changed, nothing sent";
}

// After a blank first frame (grey on black, cursor hidden), one change to the
// model and the exact bytes it should cost.
struct ChangeCase {
  const char* name;
  std::function<void(Rig&)> change;
  std::string bytes;
};

TEST(Renderer, SendsOnlyWhatChangedWithFewestMovesAndAttributeChanges) {
  const std::vector<ChangeCase> cases = {
      {"one cell: one move, one character", [](Rig& r) { r.put(5, 10, 'A'); }, cup(5, 10) + "A"},
      {"a run of cells in one go",
       [](Rig& r) {
         r.put(5, 10, 'A');
         r.put(5, 11, 'B');
       },
       cup(5, 10) + "AB"},
      {"a short gap is written over rather than jumped",
       [](Rig& r) {
         r.put(5, 10, 'A');
         r.put(5, 13, 'B');
       },
       cup(5, 10) + "A  B"},
      {"a long gap is jumped",
       [](Rig& r) {
         r.put(5, 10, 'A');
         r.put(5, 20, 'B');
       },
       cup(5, 10) + "A" + cup(5, 20) + "B"},
      {"after the last column the next row needs a move",
       [](Rig& r) {
         r.put(1, 80, 'A');
         r.put(2, 1, 'B');
       },
       cup(1, 80) + "A" + cup(2, 1) + "B"},
      {"foreground only: bright colour through setaf 8-15", [](Rig& r) { r.put(1, 1, 'Y', 0x0E); },
       cup(1, 1) + "\x1b[93mY"},
      {"foreground and background, then the same colours need nothing more",
       [](Rig& r) {
         r.put(1, 1, 'W', 0x1F);
         r.put(1, 2, 'W', 0x1F);
       },
       cup(1, 1) + "\x1b[97m\x1b[44mWW"},
      {"background only", [](Rig& r) { r.put(1, 1, ' ', 0x47); }, cup(1, 1) + "\x1b[41m "},
      {"blink is added on its own", [](Rig& r) { r.put(1, 1, 'B', 0x87); }, cup(1, 1) + "\x1b[5mB"},
      {"blink off takes a reset and the colours again",
       [](Rig& r) {
         r.put(1, 1, 'B', 0x87);
         r.put(1, 2, 'C');
       },
       cup(1, 1) + "\x1b[5mB" + Sgr0 + "\x1b[37m\x1b[40mC"},
      {"code page 437 glyph in UTF-8", [](Rig& r) { r.put(1, 1, 201); }, cup(1, 1) + "\u2554"},
      {"code 0 shows as a blank", [](Rig& r) { r.put(1, 1, 0); }, cup(1, 1) + " "},
      {"cursor shown at the model's cursor",
       [](Rig& r) {
         r.screen.cursorRow = 3;
         r.screen.cursorColumn = 5;
       },
       cup(3, 5) + Cnorm},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.frame();
    c.change(rig);
    const bool cursorShown = std::string(c.name).find("cursor shown") != std::string::npos;
    EXPECT_EQ(rig.frame(cursorShown), c.bytes);
    expectShowsModel(rig);
    EXPECT_EQ(rig.frame(cursorShown), "");
  }
}

TEST(Renderer, EchoAtTheShownCursorNeedsNoMove) {
  Rig rig;
  rig.screen.cursorRow = 3;
  rig.screen.cursorColumn = 5;
  rig.frame(true);
  rig.put(3, 5, '7');
  rig.screen.cursorColumn = 6;
  EXPECT_EQ(rig.frame(true), "7");
  EXPECT_EQ(rig.term.cursorRow(), 2);
  EXPECT_EQ(rig.term.cursorColumn(), 5);
  EXPECT_TRUE(rig.term.cursorVisible());
  EXPECT_EQ(rig.frame(false), Civis);
  EXPECT_FALSE(rig.term.cursorVisible());
}

TEST(Renderer, MapsThePcPaletteOnSixteenAndEightColourTerminals) {
  for (const int colors : {256, 16, 8}) {
    for (int pc = 0; pc < 16; ++pc) {
      SCOPED_TRACE("colors " + std::to_string(colors) + ", PC colour " + std::to_string(pc));
      Rig rig({}, colors);
      rig.frame();
      rig.put(1, 1, 'F', static_cast<std::uint8_t>(pc));
      if (pc < 8) rig.put(1, 3, 'G', static_cast<std::uint8_t>(pc << 4 | 0x07));
      rig.frame();
      const MiniCell& shown = rig.term.at(0, 0);
      EXPECT_EQ(shown.foreground, colors >= 16 ? TerminalColorOfPc[pc] : TerminalColorOfPc[pc & 7]);
      EXPECT_EQ(shown.bold, colors < 16 && pc >= 8);
      if (pc < 8) {
        EXPECT_EQ(rig.term.at(0, 2).background, TerminalColorOfPc[pc]);
      }
    }
  }
}

TEST(Renderer, EightColourTerminalDropsBoldByResetting) {
  Rig rig({}, 8);
  rig.frame();
  rig.put(1, 1, 'L', 0x09);  // light blue: blue and bold
  rig.put(1, 2, 'D', 0x01);  // blue
  EXPECT_EQ(rig.frame(), cup(1, 1) + "\x1b[34m\x1b[1mL" + Sgr0 + "\x1b[34m\x1b[40mD");
  expectShowsModel(rig);
}

TEST(Renderer, WithoutUtf8ShowsAsciiStandIns) {
  Rig rig;
  rig.utf8 = false;
  const std::uint8_t codes[] = {201, 205, 187, 186, 'A', 0, 130, 1};
  for (int i = 0; i < 8; ++i) rig.put(2, i + 1, codes[i]);
  const std::string bytes = rig.frame();
  for (unsigned char byte : bytes) ASSERT_LT(byte, 0x80);
  expectShowsModel(rig);
}

TEST(Renderer, LargerTerminalCentresTheAreaInTheBorderColour) {
  Rig rig({30, 100});
  rig.screen.currentColors.border = 2;  // green
  rig.put(1, 1, 'X');
  rig.put(25, 80, 'Y');
  rig.screen.cursorRow = 1;
  rig.screen.cursorColumn = 1;
  rig.frame(true);
  expectShowsModel(rig);
  EXPECT_EQ(rig.term.at(2, 10).glyph, "X");
  EXPECT_EQ(rig.term.at(26, 89).glyph, "Y");
  for (auto [row, column] : {std::pair{0, 0}, {29, 99}, {2, 9}, {2, 90}, {1, 50}, {27, 50}})
    EXPECT_EQ(rig.term.at(row, column).background, 2) << row << "," << column;
  EXPECT_EQ(rig.term.cursorRow(), 2);
  EXPECT_EQ(rig.term.cursorColumn(), 10);

  // A new border colour rewrites the border and leaves the area alone.
  rig.screen.currentColors.border = 9;  // shown as 1, blue
  const std::string bytes = rig.frame(true);
  EXPECT_EQ(bytes.find('X'), std::string::npos);
  EXPECT_EQ(rig.term.at(0, 0).background, 4);
  EXPECT_EQ(rig.term.at(29, 99).background, 4);
  expectShowsModel(rig);
}

TEST(Renderer, SmallTerminalShowsOnlyTheNoticeUntilItGrows) {
  Rig rig({20, 60});
  rig.put(1, 1, 'X');
  const std::string bytes = rig.frame();
  EXPECT_NE(bytes.find("Quorvandelite needs a terminal of 80x25; this one is 60x20."),
            std::string::npos);
  EXPECT_EQ(rig.term.rowText(0).substr(0, 59),
            "Quorvandelite needs a terminal of 80x25; this one is 60x20.");
  EXPECT_EQ(rig.term.at(1, 0).glyph, " ");
  EXPECT_FALSE(rig.term.cursorVisible());
  rig.put(2, 2, 'Z');
  EXPECT_EQ(rig.frame(true), "") << "the model runs on unseen";

  // A narrower terminal still gets the notice, cut short of the last column.
  Rig narrow({10, 40});
  narrow.frame();
  EXPECT_EQ(narrow.term.rowText(0), "Quorvandelite needs a terminal of 80x25 ");

  // Grown to 80 x 25: everything is painted again from the model.
  rig.size = {25, 80};
  rig.term = MiniTerminal(25, 80);
  rig.frame();
  expectShowsModel(rig);
}

TEST(Renderer, FinalFrameLeavesTheModelWithTheBorderInDefaultColours) {
  Rig rig({30, 100});
  rig.screen.currentColors.border = 2;
  rig.put(3, 1, 'E', 0x1F);
  rig.screen.cursorRow = 3;
  rig.screen.cursorColumn = 28;
  rig.frame();
  rig.finalFrame();
  EXPECT_EQ(rig.term.at(0, 0).background, -1);
  EXPECT_EQ(rig.term.at(29, 99).background, -1);
  EXPECT_EQ(rig.term.at(4, 10).glyph, "E");
  EXPECT_EQ(rig.term.at(4, 10).background, 4);
  EXPECT_TRUE(rig.term.attributesDefault());
  EXPECT_TRUE(rig.term.cursorVisible());
  EXPECT_EQ(rig.term.cursorRow(), 2 + 2);
  EXPECT_EQ(rig.term.cursorColumn(), 10 + 27);
}

TEST(Renderer, BottomRightCellNeverScrollsATerminalThatWrapsAtOnce) {
  // Without deferred wrap the cell goes in through an insert...
  Rig rig({25, 80}, 256, false);
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      rig.put(row, column, static_cast<std::uint8_t>('A' + (row + column) % 26),
              static_cast<std::uint8_t>((row * 3 + column) % 128));
  rig.frame();
  EXPECT_EQ(rig.term.scrolls(), 0);
  expectShowsModel(rig);

  // ...and without a way to insert it is left alone rather than scrolling.
  Rig bare({25, 80}, 256, false);
  bare.caps.insertCharacter.clear();
  bare.caps.enterInsertMode.clear();
  bare.put(25, 80, 'Z');
  bare.put(25, 79, 'Y');
  bare.frame();
  EXPECT_EQ(bare.term.scrolls(), 0);
  EXPECT_EQ(bare.term.at(24, 78).glyph, "Y");
  EXPECT_EQ(bare.term.at(24, 79).glyph, " ");
}

// Random edits, frame after frame, with now and then a forgotten shadow (as
// after a resume): the terminal always ends up showing the model.
TEST(Renderer, AnySequenceOfEditsEndsWithTheTerminalShowingTheModel) {
  for (const int colors : {256, 8}) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE("colors " + std::to_string(colors) + (utf8 ? " utf8" : " ascii"));
      Rig rig({25, 80}, colors);
      rig.utf8 = utf8;
      std::mt19937 random(colors + utf8);
      for (int round = 0; round < 200; ++round) {
        const int edits = static_cast<int>(random() % 40);
        for (int e = 0; e < edits; ++e)
          rig.put(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80),
                  static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
        rig.screen.cursorRow = 1 + static_cast<int>(random() % 25);
        rig.screen.cursorColumn = 1 + static_cast<int>(random() % 80);
        const bool cursorShown = random() % 2 == 0;
        if (round % 50 == 49) rig.shadow.forget();
        rig.frame(cursorShown);
        ASSERT_NO_FATAL_FAILURE(expectShowsModel(rig)) << "round " << round;
        ASSERT_EQ(rig.term.cursorVisible(), cursorShown);
        if (cursorShown) {
          ASSERT_EQ(rig.term.cursorRow(), rig.screen.cursorRow - 1);
          ASSERT_EQ(rig.term.cursorColumn(), rig.screen.cursorColumn - 1);
        }
        ASSERT_EQ(rig.term.scrolls(), 0);
      }
    }
  }
}

}  // namespace
}  // namespace qv::testing
