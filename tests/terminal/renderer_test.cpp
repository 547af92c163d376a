// The renderer: bytes out for a model and a shadow, checked both as exact
// bytes (where the count of moves and attribute changes is the point) and
// through a tiny terminal (where what ends up on the screen is the point).
#include "terminal/Renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <string>

#include "tests/terminal/MiniTerminal.h"
#include "tests/terminal/RepeatScan.h"
#include "tests/terminal/ShownModel.h"
#include "tests/terminal/XtermCapabilities.h"

namespace qv::testing {
namespace {

// Drives renderFrame and renderFinalFrame with a hand-edited model and feeds the bytes they return
// to a small in-memory terminal. A test edits the model, asks for a frame, and then compares the
// bytes with an exact string, the terminal with the model, or both. The shadow carries what the
// renderer knows of the terminal from one frame to the next, so a test of what one change costs
// has to send a first frame before making it. The last test swaps hand-picked cases for seeded
// random edits on several kinds of terminal.
const std::string Civis = "\x1b[?25l";
const std::string Cnorm = "\x1b[?12l\x1b[?25h";
const std::string Sgr0 = "\x1b(B\x1b[m";
const std::string Clear = "\x1b[H\x1b[2J";

// Counts from 1, like the model's rows and columns and unlike the terminal's at(), which counts
// from 0.
std::string cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Keeps model, shadow and terminal in step: whatever the renderer sends goes straight into term,
// so the shadow and the terminal both stand at the last frame. A test that replaces term or size
// by hand breaks that link and has to account for it.
struct Rig {
  explicit Rig(TerminalSize terminalSize = {},
               TerminalCapabilities capabilities = xtermCapabilities(256))
      : caps(std::move(capabilities)),
        size(terminalSize),
        term(terminalSize.rows, terminalSize.columns, caps.eatNewlineGlitch, caps.backColorErase) {}

  // Feeds the terminal before returning, so one call serves both kinds of check. Calling it twice
  // is not neutral: the second call reports only what changed since the first.
  std::string frame(bool cursorShown = false) {
    std::string bytes = renderFrame(screen, cursorShown, shadow, {size, caps, utf8});
    term.feed(bytes);
    return bytes;
  }
  std::string finalFrame(Handback how) {
    std::string bytes = renderFinalFrame(screen, shadow, {size, caps, utf8}, how);
    term.feed(bytes);
    return bytes;
  }
  // Takes the model's coordinates, from 1. In an 80x25 window the same cell is term.at(row - 1,
  // column - 1); a larger window adds the centring offset.
  void put(int row, int column, std::uint8_t code, std::uint8_t attribute = 0x07) {
    screen.at(row, column) = ScreenCell{code, attribute};
  }
  // Does not wrap: the text runs on from the column given, so callers keep it within the row.
  void putText(int row, int column, const std::string& text, std::uint8_t attribute = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i)
      put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
  }
  // The attribute expected around the area: the border colour modulo 8 as background, with
  // foreground 7. Border 2 gives 0x27, and border 9 gives 0x17.
  ShownAttribute border() const {
    return static_cast<ShownAttribute>(((screen.currentColors.border % 8u) << 4) | 0x07u);
  }
  // The caller says what the cells outside the area should look like, since that changes: border()
  // while the program runs, DefaultColors once the screen is handed back.
  std::string difference(ShownAttribute around) const {
    return shownDifference(term, screen, size, around, caps, utf8);
  }

  TextScreen screen;
  TerminalShadow shadow;
  // Has to stay declared before term. Members are initialised in the order of declaration, and
  // term's initialiser reads two flags from caps.
  TerminalCapabilities caps;
  TerminalSize size;
  bool utf8 = true;
  MiniTerminal term;
};

TEST(Renderer, FirstFrameClearsToTheCommonestBlankAndHidesTheCursor) {
  Rig rig;
  // The colours come before the clear because a terminal with back-colour erase fills cleared
  // cells with the current background. In the other order the screen would not be cleared to
  // black.
  EXPECT_EQ(rig.frame(), Civis + Sgr0 + "\x1b[37m\x1b[40m" + Clear);
  EXPECT_EQ(rig.difference(rig.border()), "");
  EXPECT_FALSE(rig.term.cursorVisible());
  EXPECT_EQ(rig.frame(), "") << "nothing changed, nothing sent";
}

// After a first frame (grey on black, cursor hidden, home), one change to the
// model and the exact bytes it should cost.
struct ChangeCase {
  const char* name;
  std::function<void(Rig&)> before;  // part of the first frame
  std::function<void(Rig&)> change;
  std::string bytes;
  // Applies to the frames after the change; the first frame is sent with the cursor hidden in each
  // case.
  bool cursorShown = false;
};

TEST(Renderer, SendsOnlyWhatChangedInTheShortestForm) {
  const auto nothing = [](Rig&) {};
  // Sixteen letters leave the cursor on column 17, so the cases built on this begin with a
  // carriage return. In the one that blanks columns 2-11, rewriting the A costs one byte where a
  // step right costs three; then one blank and a repeat of 9 make the ten.
  const auto alphabet = [](Rig& r) { r.putText(5, 1, "ABCDEFGHIJKLMNOP"); };
  const std::vector<ChangeCase> cases = {
      {"one cell: one move, one character", nothing, [](Rig& r) { r.put(5, 10, 'A'); },
       cup(5, 10) + "A"},
      {"a run of cells in one go", nothing, [](Rig& r) { r.putText(5, 10, "AB"); },
       cup(5, 10) + "AB"},
      {"a short gap is written over rather than jumped", nothing,
       [](Rig& r) {
         // The gap is columns 11 and 12: two blanks are two bytes, while a move right by 2 takes
         // four.
         r.put(5, 10, 'A');
         r.put(5, 13, 'B');
       },
       cup(5, 10) + "A  B"},
      {"a long gap is jumped by the shortest move", nothing,
       [](Rig& r) {
         // After the A the cursor is on column 11, nine short of 20. The move takes four bytes
         // against nine blanks.
         r.put(5, 10, 'A');
         r.put(5, 20, 'B');
       },
       cup(5, 10) + "A\x1b[9CB"},
      {"a cell further down the same column: a row address", nothing,
       [](Rig& r) {
         // Writing the A has already brought the cursor to column 11, so only the row is wrong:
         // four bytes, where a full address would take seven.
         r.put(5, 10, 'A');
         r.put(9, 11, 'B');
       },
       cup(5, 10) + "A\x1b[9dB"},
      {"after the last column the next row needs a move", nothing,
       [](Rig& r) {
         // After a character in column 80 the cursor waits at the edge with its wrap pending. A
         // relative move from there is not dependable, so the next row gets a full address.
         r.put(1, 80, 'A');
         r.put(2, 1, 'B');
       },
       "\x1b[80GA" + cup(2, 1) + "B"},
      {"at home already: no move", nothing, [](Rig& r) { r.put(1, 1, 'Y', 0x0E); }, "\x1b[93mY"},
      {"foreground and background, then the same colours need nothing more", nothing,
       [](Rig& r) { r.putText(1, 1, "WX", 0x1F); }, "\x1b[97m\x1b[44mWX"},
      {"background only", nothing, [](Rig& r) { r.put(1, 1, ' ', 0x47); }, "\x1b[41m "},
      {"blink is added on its own", nothing, [](Rig& r) { r.put(1, 1, 'B', 0x87); }, "\x1b[5mB"},
      {"blink off takes a reset and the colours again", nothing,
       [](Rig& r) {
         // The reset that ends the blink also drops both colours, so grey and black are sent again
         // although neither changed in the model.
         r.put(1, 1, 'B', 0x87);
         r.put(1, 2, 'C');
       },
       "\x1b[5mB" + Sgr0 + "\x1b[37m\x1b[40mC"},
      {"a blank looks the same in any foreground: nothing to send", nothing,
       [](Rig& r) { r.put(3, 3, ' ', 0x0E); }, ""},
      {"code 0 shows as a blank: nothing to send on a blank screen", nothing,
       [](Rig& r) { r.put(1, 1, 0); }, ""},
      {"code page 437 glyph in UTF-8", nothing, [](Rig& r) { r.put(1, 1, 201); }, "\u2554"},
      {"a run of one ASCII character goes by rep", nothing,
       [](Rig& r) { r.putText(3, 10, std::string(40, '-')); }, cup(3, 10) + "-\x1b[39b"},
      {"a run of a box character is written out: not every terminal repeats it", nothing,
       [](Rig& r) {
         for (int column = 10; column < 50; ++column) r.put(3, column, 205);
       },
       [] {
         std::string run = cup(3, 10);
         for (int i = 0; i < 40; ++i) run += "\u2550";
         return run;
       }()},
      {"blanks to the end of a row go by el", alphabet,
       [](Rig& r) { r.putText(5, 1, std::string(16, ' ')); }, "\r\x1b[K"},
      {"blanks inside a row go by rep (or ech, as long)", alphabet,
       [](Rig& r) { r.putText(5, 2, std::string(10, ' ')); }, "\rA \x1b[9b"},
      {"cursor shown at the model's cursor", nothing,
       [](Rig& r) {
         r.screen.cursorRow = 3;
         r.screen.cursorColumn = 5;
       },
       cup(3, 5) + Cnorm, true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.before(rig);
    rig.frame();
    c.change(rig);
    EXPECT_EQ(rig.frame(c.cursorShown), c.bytes);
    EXPECT_EQ(rig.difference(rig.border()), "");
    // A second frame of the same model has to be empty, which shows that the shadow took in what
    // was just sent.
    EXPECT_EQ(rig.frame(c.cursorShown), "");
  }
}

// Runs of one character on a terminal that repeats only ASCII ones, as
// tmux 3.3a does under TERM=xterm-256color: rep serves the ASCII runs, and
// the others are written out, so the terminal shows every cell either way.
TEST(Renderer, RepRepeatsOnlyAsciiCharacters) {
  struct Case {
    const char* name;
    std::uint8_t first, middle, last;  // the run is `middle`
    bool repeated;
  };
  const Case cases[] = {
      {"the title's box top", 201, 205, 187, false},
      {"a single line", 218, 196, 191, false},
      {"shading", 176, 177, 178, false},
      {"an accented letter", 'a', 130, 'z', false},
      {"an ASCII rule", '+', '-', '+', true},
      {"ASCII letters", 'A', 'X', 'B', true},
  };
  for (const bool utf8 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (utf8 ? ", UTF-8" : ", ASCII stand-ins"));
      Rig rig;
      rig.utf8 = utf8;
      // Set on the terminal and not in caps, so the renderer is not told of the limit. A repeat
      // after any other character would show up as a difference.
      rig.term.repeatOnlyAscii();
      rig.frame();
      rig.put(2, 18, c.first, 0x1F);
      // Columns 19-58 make a run of 40 between two different end cells, long enough for a repeat
      // to be much shorter than writing it out.
      for (int column = 19; column < 59; ++column) rig.put(2, column, c.middle, 0x1F);
      rig.put(2, 59, c.last, 0x1F);
      const std::string bytes = rig.frame();
      EXPECT_EQ(repeatAfterNonAscii(bytes), "");
      EXPECT_EQ(rig.difference(rig.border()), "");
      // Without UTF-8 every glyph is an ASCII stand-in, and rep serves all.
      EXPECT_EQ(std::regex_search(bytes, std::regex("\x1b\\[[0-9]+b")), c.repeated || !utf8)
          << ::testing::PrintToString(bytes);
    }
  }
}

TEST(Renderer, WithoutRepBlanksInsideARowGoByEch) {
  TerminalCapabilities caps = xtermCapabilities(256);
  // An empty function means that the terminal lacks the capability.
  caps.repeatLast = {};
  Rig rig({25, 80}, caps);
  rig.putText(5, 1, "ABCDEFGHIJKLMNOP");
  rig.frame();
  rig.putText(5, 2, std::string(10, ' '));
  // The erase covers ten cells in five bytes and leaves the cursor where it was, on column 2.
  EXPECT_EQ(rig.frame(), "\rA\x1b[10X");
  EXPECT_EQ(rig.difference(rig.border()), "");
}

// The line editor's echo and its erase step: the cursor moves by the
// shortest steps, a backspace where one will do.
TEST(Renderer, EchoAndEraseAtTheShownCursorNeedNoAddressing) {
  Rig rig;
  rig.screen.cursorRow = 3;
  rig.screen.cursorColumn = 5;
  rig.frame(true);
  rig.put(3, 5, '7');
  rig.screen.cursorColumn = 6;
  // The echoed character itself moves the terminal's cursor to column 6, where the model now has
  // it, so no move follows.
  EXPECT_EQ(rig.frame(true), "7");
  rig.put(3, 5, ' ');
  rig.screen.cursorColumn = 5;
  // Back to column 5, a blank that erases the 7 and steps on to column 6, then back again to where
  // the model's cursor is.
  EXPECT_EQ(rig.frame(true), "\b \b");
  EXPECT_EQ(rig.term.cursorRow(), 2);
  EXPECT_EQ(rig.term.cursorColumn(), 4);
  EXPECT_TRUE(rig.term.cursorVisible());
  EXPECT_EQ(rig.frame(false), Civis);
  EXPECT_FALSE(rig.term.cursorVisible());
}

TEST(Renderer, MapsThePcPaletteOnSixteenAndEightColourTerminals) {
  for (const int colors : {256, 16, 8}) {
    for (int pc = 0; pc < 16; ++pc) {
      SCOPED_TRACE("colors " + std::to_string(colors) + ", PC colour " + std::to_string(pc));
      Rig rig({}, xtermCapabilities(colors));
      rig.frame();
      rig.put(1, 1, 'F', static_cast<std::uint8_t>(pc));
      // Backgrounds stop at 7 because the top bit of the attribute is blink: 8 << 4 would be 0x80,
      // a blinking cell on black.
      if (pc < 8) rig.put(1, 3, 'G', static_cast<std::uint8_t>(pc << 4 | 0x07));
      rig.frame();
      const MiniCell& shown = rig.term.at(0, 0);
      // With 16 colours or more PC colour 9 has its own entry in the table. With 8 it falls back
      // to entry 9 & 7 = 1 and is told from plain blue by bold.
      EXPECT_EQ(shown.foreground, colors >= 16 ? TerminalColorOfPc[pc] : TerminalColorOfPc[pc & 7]);
      EXPECT_EQ(shown.bold, colors < 16 && pc >= 8);
      if (pc < 8) {
        EXPECT_EQ(rig.term.at(0, 2).background, TerminalColorOfPc[pc]);
      }
    }
  }
}

TEST(Renderer, EightColourTerminalDropsBoldByResetting) {
  Rig rig({}, xtermCapabilities(8));
  rig.frame();
  rig.put(1, 1, 'L', 0x09);  // light blue: blue and bold
  rig.put(1, 2, 'D', 0x01);  // blue
  // Both cells are the same blue, but bold ends only through the reset, which takes the colours
  // with it. The L needs no background because black is already set.
  EXPECT_EQ(rig.frame(), "\x1b[34m\x1b[1mL" + Sgr0 + "\x1b[34m\x1b[40mD");
  EXPECT_EQ(rig.difference(rig.border()), "");
}

TEST(Renderer, WithoutUtf8ShowsAsciiStandIns) {
  Rig rig;
  rig.utf8 = false;
  const std::uint8_t codes[] = {201, 205, 187, 186, 'A', 0, 130, 1};
  for (int i = 0; i < 8; ++i) rig.put(2, i + 1, codes[i]);
  const std::string bytes = rig.frame();
  // The unsigned type matters: in a signed char a byte such as 0xE2 would be negative and pass the
  // comparison.
  for (unsigned char byte : bytes) ASSERT_LT(byte, 0x80);
  EXPECT_EQ(rig.difference(rig.border()), "");
}

TEST(Renderer, LargerTerminalCentresTheAreaInTheBorderColour) {
  Rig rig({30, 100});
  rig.screen.currentColors.border = 2;  // green
  rig.put(1, 1, 'X');
  rig.put(25, 80, 'Y');
  rig.screen.cursorRow = 1;
  rig.screen.cursorColumn = 1;
  rig.frame(true);
  EXPECT_EQ(rig.difference(rig.border()), "");
  // The area starts at row (30 - 25) / 2 = 2, rounded down, and column (100 - 80) / 2 = 10. Model
  // cell 25,80 therefore lands at 26,89.
  EXPECT_EQ(rig.term.at(2, 10).glyph, "X");
  EXPECT_EQ(rig.term.at(26, 89).glyph, "Y");
  // Two opposite corners of the window, then the cells just left, right, above and below the area,
  // where an offset wrong by one would show.
  for (auto [row, column] : {std::pair{0, 0}, {29, 99}, {2, 9}, {2, 90}, {1, 50}, {27, 50}})
    EXPECT_EQ(rig.term.at(row, column).background, 2) << row << "," << column;
  EXPECT_EQ(rig.term.cursorRow(), 2);
  EXPECT_EQ(rig.term.cursorColumn(), 10);

  // A new border colour rewrites the border and leaves the area alone.
  rig.screen.currentColors.border = 9;  // shown as 1, blue
  const std::string bytes = rig.frame(true);
  // The X lies in the area, so finding it in the bytes would mean that the area was sent again.
  EXPECT_EQ(bytes.find('X'), std::string::npos);
  EXPECT_EQ(rig.term.at(0, 0).background, 4);
  EXPECT_EQ(rig.term.at(29, 99).background, 4);
  EXPECT_EQ(rig.difference(rig.border()), "");
}

// Row 25 never holds anything but blanks, so a window of 24 rows shows all
// there is: rows 1-24 from its top.
TEST(Renderer, WindowOfTwentyFourRowsShowsRowsOneToTwentyFour) {
  Rig rig({24, 80});
  rig.put(1, 1, 'T');
  rig.put(24, 80, 'B');
  rig.screen.cursorRow = 24;
  rig.screen.cursorColumn = 3;
  rig.frame(true);
  EXPECT_EQ(rig.difference(rig.border()), "");
  EXPECT_EQ(rig.term.at(0, 0).glyph, "T");
  EXPECT_EQ(rig.term.at(23, 79).glyph, "B");
  EXPECT_EQ(rig.term.cursorRow(), 23);
  EXPECT_EQ(rig.term.cursorColumn(), 2);
  // The limits themselves are large enough; one row or one column less brings up the notice
  // instead.
  EXPECT_FALSE(tooSmall({24, 80}));
  EXPECT_TRUE(tooSmall({23, 80}));
  EXPECT_TRUE(tooSmall({24, 79}));
}

TEST(Renderer, NoticeFitsEveryWidthBetweenWordsAndNamesBothSizes) {
  for (const int columns : {200, 79, 60, 40, 25, 14}) {
    SCOPED_TRACE(columns);
    // The size is given rows first and the notice names columns first, so {10, 200} reads as
    // 200x10.
    const std::vector<std::string> lines = smallTerminalNotice({10, columns});
    // All of it, the way out included, down to a window of 14x10.
    EXPECT_LE(lines.size(), 10u);
    std::string joined;
    for (const std::string& line : lines) {
      // Strictly shorter than the window: the last column stays free, so a line of the notice
      // cannot set off a wrap.
      EXPECT_LT(static_cast<int>(line.size()), columns) << "|" << line << "|";
      EXPECT_NE(line.front(), ' ');
      EXPECT_NE(line.back(), ' ');
      joined += (joined.empty() ? "" : " ") + line;
    }
    // Broken only between words: the lines joined give the whole text.
    EXPECT_EQ(joined, "Quorvandelite needs a window of at least 80x24; this one is " +
                          std::to_string(columns) + "x10. Resize it to go on; Ctrl+C quits.");
  }
  // Narrower than a word: the word is shortened, never spilled.
  for (const std::string& line : smallTerminalNotice({5, 6})) EXPECT_LE(line.size(), 5u);
  // With the last column kept free, a window one column wide has no room for even one letter.
  EXPECT_TRUE(smallTerminalNotice({5, 1}).empty());
}

TEST(Renderer, SmallTerminalShowsOnlyTheNoticeUntilItGrows) {
  Rig rig({20, 40});
  rig.put(1, 1, 'X');
  rig.frame();
  EXPECT_EQ(rig.difference(rig.border()), "");
  // The line breaks after 34 characters. Adding " least" would make exactly 40, and a line has to
  // be shorter than the window's 40 columns.
  EXPECT_EQ(rig.term.rowText(0), "Quorvandelite needs a window of at      ");
  EXPECT_EQ(rig.term.rowText(1), "least 80x24; this one is 40x20. Resize  ");
  EXPECT_EQ(rig.term.rowText(2), "it to go on; Ctrl+C quits.              ");
  EXPECT_EQ(rig.term.at(0, 0).background, -1) << "in the terminal's own colours";
  EXPECT_FALSE(rig.term.cursorVisible());
  rig.put(2, 2, 'Z');
  EXPECT_EQ(rig.frame(true), "") << "the model does not show";

  // Grown to 80 x 25: everything is painted again from the model.
  rig.size = {25, 80};
  // The new terminal is blank and the shadow is not forgotten here, so the change of size alone
  // has to make the renderer paint everything.
  rig.term = MiniTerminal(25, 80);
  rig.frame();
  EXPECT_EQ(rig.difference(rig.border()), "");
}

TEST(Renderer, HandedBackBelowTheLastRowThatShowsAnything) {
  struct Case {
    const char* name;
    TerminalSize size;
    std::function<void(Rig&)> draw;
    // The row after the last one that shows something. Model row 21 is index 20 on an equal
    // window, which puts the prompt at 21; in 30 rows the offset of 2 makes row 10 give 12. The
    // notice fills three rows in a 40-column window and gives 3.
    int promptRow;  // 0-based on the terminal
    // One when the last used row is the bottom of the window: there is no row below it, so the
    // contents move up and the prompt takes the bottom row.
    int scrolls;
  };
  const std::vector<Case> cases = {
      {"text on row 21 of a black screen",
       {25, 80},
       [](Rig& r) { r.putText(21, 15, "Press SPACEBAR"); },
       21,
       0},
      {"blanks show nothing, blue or not",
       {25, 80},
       [](Rig& r) {
         for (int row = 1; row <= 25; ++row) r.putText(row, 1, std::string(80, ' '), 0x1F);
         r.putText(3, 1, "Error 11  at pgm-ctr: 1628 ");
       },
       3,
       0},
      {"text on the bottom row scrolls once",
       {24, 80},
       [](Rig& r) { r.putText(24, 1, "? ", 0x1F); },
       23,
       1},
      {"a larger window: below the area, the border gone",
       {30, 100},
       [](Rig& r) {
         r.screen.currentColors.border = 2;
         r.putText(10, 1, "LAST", 0x1F);
       },
       12,
       0},
      {"nothing at all: the top row", {25, 80}, [](Rig&) {}, 0, 0},
      {"the notice of a small window: below it", {20, 40}, [](Rig&) {}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.size);
    c.draw(rig);
    // The model's cursor is put away from the expected place in each case, so the prompt's
    // position has to come from what the screen shows.
    rig.screen.cursorRow = 3;
    rig.screen.cursorColumn = 28;
    rig.frame();
    rig.finalFrame(Handback::BelowTheScreen);
    EXPECT_TRUE(rig.term.attributesDefault());
    EXPECT_TRUE(rig.term.cursorVisible());
    EXPECT_EQ(rig.term.cursorRow(), c.promptRow);
    EXPECT_EQ(rig.term.cursorColumn(), 0);
    EXPECT_EQ(rig.term.scrolls(), c.scrolls);
    for (int column = 0; column < c.size.columns; ++column)
      EXPECT_EQ(rig.term.at(c.size.rows - 1, column).background,
                c.scrolls > 0 ? -1 : rig.term.at(c.size.rows - 1, column).background);
  }
  // What stays is the model, the border in the terminal's colours.
  Rig rig({30, 100});
  rig.screen.currentColors.border = 2;
  rig.put(3, 1, 'E', 0x1F);
  rig.frame();
  rig.finalFrame(Handback::BelowTheScreen);
  // Compared with DefaultColors and not with border(), since the green around the area has to be
  // gone while the cell in it stays.
  EXPECT_EQ(rig.difference(DefaultColors), "");
}

TEST(Renderer, HandedBackClearedInTheTerminalsOwnColours) {
  for (const bool backColorErase : {true, false}) {
    SCOPED_TRACE(backColorErase ? "bce" : "no bce");
    TerminalCapabilities caps = xtermCapabilities(256);
    // With back-colour erase a clear paints the current background, so the pen has to be reset
    // first or blue or green would fill the window. Without it cleared cells take the terminal's
    // own colour. Both ways have to end at -1.
    caps.backColorErase = backColorErase;
    Rig rig({30, 100}, caps);
    for (int row = 1; row <= 25; ++row) rig.putText(row, 1, std::string(80, ' '), 0x1F);
    rig.screen.currentColors.border = 2;
    rig.frame();
    rig.finalFrame(Handback::Cleared);
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 100; ++column)
        ASSERT_EQ(rig.term.at(row, column).background, -1) << row << "," << column;
    EXPECT_TRUE(rig.term.attributesDefault());
    EXPECT_TRUE(rig.term.cursorVisible());
    EXPECT_EQ(rig.term.cursorRow(), 0);
    EXPECT_EQ(rig.term.cursorColumn(), 0);
  }
}

TEST(Renderer, BottomRightCellNeverScrollsATerminalThatWrapsAtOnce) {
  TerminalCapabilities wrapping = xtermCapabilities(256);
  wrapping.eatNewlineGlitch = false;
  // Without deferred wrap the cell goes in through an insert...
  Rig rig({25, 80}, wrapping);
  // Fills the area with letters so that no cell can be skipped as blank, the corner included.
  // Neighbours in a row differ: cell 1,1 is 'C' with attribute 4, cell 1,2 is 'D' with 5. An
  // insert that shifts the wrong cell is therefore seen.
  for (int row = 1; row <= ScreenRows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      rig.put(row, column, static_cast<std::uint8_t>('A' + (row + column) % 26),
              static_cast<std::uint8_t>((row * 3 + column) % 128));
  rig.frame();
  EXPECT_EQ(rig.term.scrolls(), 0);
  EXPECT_EQ(rig.difference(rig.border()), "");

  // ...and without a way to insert it is left alone rather than scrolling.
  wrapping.insertCharacter.clear();
  wrapping.enterInsertMode.clear();
  // Built after the two strings are emptied, because a Rig keeps its own copy of the capabilities.
  Rig bare({25, 80}, wrapping);
  bare.put(25, 80, 'Z');
  bare.put(25, 79, 'Y');
  bare.frame();
  EXPECT_EQ(bare.term.scrolls(), 0);
  EXPECT_EQ(bare.term.at(24, 78).glyph, "Y");
  // The corner stays blank although the model holds a Z, so this test does not call difference()
  // here, which would report it.
  EXPECT_EQ(bare.term.at(24, 79).glyph, " ");
}

// The terminals the random test runs on: xterm's strings, and with parts
// taken away, as other terminal types lack them.
struct Variant {
  const char* name;
  TerminalCapabilities caps;
};

std::vector<Variant> variants() {
  std::vector<Variant> all;
  all.push_back({"xterm-256color", xtermCapabilities(256)});
  all.push_back({"xterm, 8 colours", xtermCapabilities(8)});
  TerminalCapabilities noBce = xtermCapabilities(256);
  noBce.backColorErase = false;
  all.push_back({"no back-colour erase", noBce});
  all.push_back({"cup and colours only", bareCapabilities(16)});
  // Colour functions are taken away but both clearing strings are put back, so erasing is also
  // tried on a terminal that has no background to erase with.
  TerminalCapabilities mono = bareCapabilities(0);
  mono.setForeground = {};
  mono.setBackground = {};
  mono.clearScreen = "\x1b[H\x1b[2J";
  mono.clearToLineEnd = "\x1b[K";
  all.push_back({"no colours", mono});
  TerminalCapabilities wraps = xtermCapabilities(256);
  wraps.eatNewlineGlitch = false;
  all.push_back({"wraps at once", wraps});
  return all;
}

// Random edits, frame after frame, with now and then a forgotten shadow (as
// after a resume), a cleared screen, long runs of one cell and a change of
// size: the terminal always ends up showing the model.
TEST(Renderer, AnySequenceOfEditsEndsWithTheTerminalShowingTheModel) {
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {20, 60}};
  for (const Variant& variant : variants()) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(std::string(variant.name) + (utf8 ? ", utf8" : ", ascii"));
      Rig rig({25, 80}, variant.caps);
      rig.utf8 = utf8;
      // A fixed seed makes a failing round come back on the next run. It depends on the first
      // letter of the name and on utf8, so the two xterm variants get the same edits, and a
      // difference between them lies in the capabilities.
      std::mt19937 random(static_cast<unsigned>(variant.name[0]) + utf8);
      auto pick = [&random](int n) { return static_cast<int>(random() % n); };
      for (int round = 0; round < 200; ++round) {
        if (pick(40) == 0) {
          // A clear in one colour.
          const auto attribute = static_cast<std::uint8_t>(random());
          for (int row = 1; row <= ScreenRows; ++row)
            for (int column = 1; column <= ScreenColumns; ++column)
              rig.put(row, column, 32, attribute);
        }
        for (int e = pick(40); e > 0; --e) {
          const int row = 1 + pick(25);
          const int column = 1 + pick(80);
          // At least a third of the edits are blanks, which gives the erasing forms something to
          // do; the rest take any byte, 0 and the control codes included.
          const auto code = static_cast<std::uint8_t>(pick(3) == 0 ? 32 : random());
          const auto attribute = static_cast<std::uint8_t>(random());
          // Half the edits are runs of one cell, to the end of the row or not.
          const int length = pick(2) == 0 ? 1 : 1 + pick(81 - column);
          // The run cannot leave the row: from column 75 the length is at most 1 + 5 = 6, which
          // ends at column 80.
          for (int c = column; c < column + length; ++c) rig.put(row, c, code, attribute);
        }
        rig.screen.currentColors.border = static_cast<std::uint8_t>(pick(3) == 0 ? pick(16) : 0);
        rig.screen.cursorRow = 1 + pick(25);
        rig.screen.cursorColumn = 1 + pick(80);
        const bool cursorShown = pick(2) == 0;
        // The terminal keeps its contents here and only the renderer's knowledge is lost, so it
        // has to repaint over cells it can assume nothing about.
        if (round % 50 == 49) rig.shadow.forget();
        if (round % 37 == 36) {
          // A new window: what it shows is not known.
          rig.shadow.forget();
          // The pick may be the size already in use. The size then tells the renderer nothing, and
          // only the forgotten shadow makes it paint the new, blank terminal.
          rig.size = sizes[pick(4)];
          rig.term = MiniTerminal(rig.size.rows, rig.size.columns, variant.caps.eatNewlineGlitch,
                                  variant.caps.backColorErase);
        }
        const std::string bytes = rig.frame(cursorShown);
        ASSERT_EQ(rig.difference(rig.border()), "") << "round " << round;
        ASSERT_EQ(repeatAfterNonAscii(bytes), "") << "round " << round;
        ASSERT_EQ(rig.term.scrolls(), 0);
        // In the 20x60 window the notice is shown and the cursor stays hidden whatever was asked,
        // so the cursor checks below do not apply.
        if (tooSmall(rig.size)) continue;
        ASSERT_EQ(rig.term.cursorVisible(), cursorShown);
        // Here model and terminal differ by exactly 1 in both directions. A 30x100 window adds its
        // offsets, and in 24 rows a cursor on row 25 has no row of its own.
        if (cursorShown && rig.size == TerminalSize{25, 80}) {
          ASSERT_EQ(rig.term.cursorRow(), rig.screen.cursorRow - 1);
          ASSERT_EQ(rig.term.cursorColumn(), rig.screen.cursorColumn - 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv::testing
