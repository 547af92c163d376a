// The renderer with each terminal type's own terminfo strings, read back
// through a real terminal emulator (libvterm): whatever it sends for random
// screens and for the program's hand-backs, the emulator shows the model
// cell for cell, and no padding or unknown sequence ever reaches it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <random>
#include <string>

#include "terminal/Terminfo.h"
#include "tests/e2e/Glyphs.h"
#include "tests/terminal/RepeatScan.h"
#include "tests/terminal/ShownModel.h"

namespace qv::testing {
namespace {

constexpr const char* TerminalTypes[] = {"vt100", "vt220",          "linux",        "screen",
                                         "xterm", "xterm-256color", "tmux-256color"};

// libvterm of a given size, read back as MiniCells.
class Emulator {
 public:
  Emulator(int rows, int columns) : vterm_(vterm_new(rows, columns)), columns_(columns) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  MiniCell at(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    MiniCell shown;
    shown.glyph = cell.chars[0] == 0 ? " " : e2e::utf8(static_cast<char32_t>(cell.chars[0]));
    shown.foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? -1 : cell.fg.indexed.idx;
    shown.background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? -1 : cell.bg.indexed.idx;
    shown.bold = cell.attrs.bold != 0;
    shown.blink = cell.attrs.blink != 0;
    return shown;
  }
  bool penIsDefault() const {
    VTermState* state = vterm_obtain_state(vterm_);
    VTermValue bold{}, blink{}, foreground{}, background{};
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
    return !bold.boolean && !blink.boolean && VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) &&
           VTERM_COLOR_IS_DEFAULT_BG(&background.color);
  }
  int cursorRow() const { return cursor().row; }
  int cursorColumn() const { return cursor().col; }
  int columns() const { return columns_; }

 private:
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  int columns_;
};

// The same comparison as the tiny terminal's, on the emulator.
std::string shownDifference(const Emulator& emulator, const TextScreen& screen, TerminalSize size,
                            ShownAttribute border, const TerminalCapabilities& caps) {
  const std::vector<std::string> lines = smallTerminalNotice(size);
  const int shownRows = std::min(size.rows, ScreenRows);
  const int top = (size.rows - shownRows) / 2;
  const int left = (size.columns - ScreenColumns) / 2;
  for (int row = 0; row < size.rows; ++row) {
    for (int column = 0; column < size.columns; ++column) {
      MiniCell wanted;
      if (tooSmall(size)) {
        const std::string line = row < static_cast<int>(lines.size()) ? lines[row] : "";
        const std::uint8_t code = column < static_cast<int>(line.size())
                                      ? static_cast<std::uint8_t>(line[column])
                                      : Blank;
        wanted = expectedCell(code, DefaultColors, caps, true);
      } else {
        const int r = row - top + 1;
        const int c = column - left + 1;
        const bool inside = r >= 1 && r <= shownRows && c >= 1 && c <= ScreenColumns;
        wanted = inside ? expectedCell(screen.at(r, c).character, screen.at(r, c).cellAttribute,
                                       caps, true)
                        : expectedCell(Blank, border, caps, true);
      }
      const MiniCell shown = emulator.at(row, column);
      if (!looksAlike(shown, wanted))
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " shows " +
               describe(shown) + ", wanted " + describe(wanted);
    }
  }
  return {};
}

bool loadType(const char* type) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool known = terminfo::load(fd, type);
  ::close(fd);
  return known;
}

ShownAttribute borderOf(const TextScreen& screen) {
  return static_cast<ShownAttribute>(((screen.currentColors.border % 8u) << 4) | 0x07u);
}

// Random screens, frame after frame, on every terminal type: edits of single
// cells and long runs, clears in one colour, border colours, a shown cursor,
// forgotten shadows and windows of other sizes, the notice among them.
TEST(RendererWithTerminfo, RandomScreensShowCellForCellOnEveryType) {
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {20, 60}};
  for (const char* type : TerminalTypes) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(loadType(type)) << "no terminfo entry";
    const TerminalCapabilities caps = terminfo::capabilities();
    TextScreen screen;
    TerminalShadow shadow;
    TerminalSize size{25, 80};
    auto emulator = std::make_unique<Emulator>(size.rows, size.columns);
    std::mt19937 random(static_cast<unsigned>(type[0] + type[1]));
    auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    for (int round = 0; round < 150; ++round) {
      if (pick(30) == 0) {
        const auto attribute = static_cast<std::uint8_t>(random());
        for (ScreenRow& row : screen.cells) row.fill(ScreenCell{Blank, attribute});
      }
      for (int e = pick(40); e > 0; --e) {
        const int row = 1 + pick(25);
        const int column = 1 + pick(80);
        const auto code = static_cast<std::uint8_t>(pick(3) == 0 ? Blank : random());
        const auto attribute = static_cast<std::uint8_t>(random());
        const int length = pick(2) == 0 ? 1 : 1 + pick(81 - column);
        for (int c = column; c < column + length; ++c) screen.at(row, c) = {code, attribute};
      }
      screen.currentColors.border = static_cast<std::uint8_t>(pick(3) == 0 ? pick(16) : 0);
      screen.cursorRow = 1 + pick(25);
      screen.cursorColumn = 1 + pick(80);
      if (round % 40 == 39) shadow.forget();
      if (round % 29 == 28) {
        shadow.forget();
        size = sizes[pick(4)];
        emulator = std::make_unique<Emulator>(size.rows, size.columns);
      }
      const std::string bytes = renderFrame(screen, pick(2) == 0, shadow, {size, caps, true});
      ASSERT_EQ(bytes.find("$<"), std::string::npos) << "padding sent";
      ASSERT_EQ(repeatAfterNonAscii(bytes), "") << "round " << round;
      emulator->feed(bytes);
      ASSERT_EQ(shownDifference(*emulator, screen, size, borderOf(screen), caps), "")
          << "round " << round << " bytes " << ::testing::PrintToString(bytes);
    }
  }
}

// The title's box, a run of one box character between its corners, on
// every type (xterm's among them has rep): the emulator shows every cell,
// and no rep follows a character outside ASCII, since some terminals with
// rep repeat only ASCII ones (tmux 3.3a under TERM=xterm-256color shows
// the box top as three cells). A rule of ASCII dashes still goes by rep.
TEST(RendererWithTerminfo, RunsOfBoxCharactersShowOnEveryType) {
  for (const char* type : TerminalTypes) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(loadType(type)) << "no terminfo entry";
    const TerminalCapabilities caps = terminfo::capabilities();
    TextScreen screen;
    for (ScreenRow& row : screen.cells) row.fill(ScreenCell{Blank, 0x07});
    const auto box = [&screen](int row, std::uint8_t left, std::uint8_t middle,
                               std::uint8_t right) {
      screen.at(row, 18) = {left, 0x0F};
      for (int column = 19; column < 59; ++column) screen.at(row, column) = {middle, 0x0F};
      screen.at(row, 59) = {right, 0x0F};
    };
    box(5, 201, 205, 187);
    box(6, 186, Blank, 186);
    box(7, 200, 205, 188);
    box(9, '+', '-', '+');
    TerminalShadow shadow;
    Emulator emulator(25, 80);
    const std::string bytes = renderFrame(screen, false, shadow, {{25, 80}, caps, true});
    emulator.feed(bytes);
    EXPECT_EQ(shownDifference(emulator, screen, {25, 80}, borderOf(screen), caps), "");
    EXPECT_EQ(repeatAfterNonAscii(bytes), "") << ::testing::PrintToString(bytes);
    if (caps.repeatLast) {
      EXPECT_NE(bytes.find("-" + caps.repeatLast(39, 0)), std::string::npos)
          << ::testing::PrintToString(bytes);
    }
  }
}

// Both hand-backs on every type: the screen below the prompt's place, or the
// whole terminal cleared in its own colours; the pen reset either way.
TEST(RendererWithTerminfo, HandBacksOnEveryType) {
  for (const char* type : TerminalTypes) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(loadType(type)) << "no terminfo entry";
    const TerminalCapabilities caps = terminfo::capabilities();
    for (const Handback how : {Handback::BelowTheScreen, Handback::Cleared}) {
      TextScreen screen;
      for (ScreenRow& row : screen.cells) row.fill(ScreenCell{Blank, 0x1F});
      for (int column = 1; column <= 27; ++column) screen.at(3, column) = {'E', 0x07};
      screen.currentColors.border = 2;
      TerminalShadow shadow;
      Emulator emulator(30, 100);
      const RenderTarget target{{30, 100}, caps, true};
      emulator.feed(renderFrame(screen, false, shadow, target));
      const std::string bytes = renderFinalFrame(screen, shadow, target, how);
      EXPECT_EQ(bytes.find("$<"), std::string::npos);
      emulator.feed(bytes);
      EXPECT_TRUE(emulator.penIsDefault());
      if (how == Handback::Cleared) {
        for (int row = 0; row < 30; ++row)
          for (int column = 0; column < 100; ++column)
            ASSERT_TRUE(looksAlike(emulator.at(row, column), MiniCell{}))
                << row << "," << column << " " << describe(emulator.at(row, column));
        EXPECT_EQ(emulator.cursorRow(), 0);
      } else {
        EXPECT_EQ(shownDifference(emulator, screen, {30, 100}, DefaultColors, caps), "");
        // Rows 3-27 hold the area; its row 3 has the message.
        EXPECT_EQ(emulator.cursorRow(), 5);
      }
      EXPECT_EQ(emulator.cursorColumn(), 0);
    }
  }
}

}  // namespace
}  // namespace qv::testing
