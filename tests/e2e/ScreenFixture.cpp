/*
 * Parses a text fixture of a terminal screen and compares a live session with the result.
 * loadFixture() uses one FixtureReader per file: its read() loop picks a section by keyword and
 * hands the same stream to readRows() for a full map, so both share one position and one line
 * count. Only the characters section is required; what else a fixture leaves out stays empty or
 * unset, and fixtureDifference() passes over it. Rendering the session and matching rows,
 * wildcards included, is left to the picture functions.
 */
#include "tests/e2e/ScreenFixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/e2e/Glyphs.h"

namespace qv::e2e {
namespace {

// The build names the fixtures' folder by its full path, so a test finds
// them from any working directory, whatever the compiler made of __FILE__
// (-ffile-prefix-map in the package's build makes it relative).
std::filesystem::path fixturePath(const std::string& name) {
  return std::filesystem::path(QUORVANDELITE_E2E_FIXTURES) / name;
}

class FixtureReader {
 public:
  FixtureReader(const std::string& name, int rows, int columns)
      : name_(name), rows_(rows), columns_(columns) {}

  // Sections may come in any order, and blank lines between them are skipped. Throws through
  // fail() at the first malformed line, so a fixture is returned whole or not at all.
  ScreenFixture read() {
    std::ifstream file(fixturePath(name_));
    if (!file) throw std::runtime_error("fixture " + name_ + " cannot be opened");
    ScreenFixture fixture;
    fixture.name = name_;
    std::optional<char> uniformForeground;
    std::string line;
    while (std::getline(file, line)) {
      ++lineNumber_;
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string keyword, argument;
      words >> keyword >> argument;
      if (keyword == "cursor") {
        readCursor(line, fixture);
      } else if (keyword == "characters") {
        fixture.characters = readRows(file);
      } else if (keyword == "foreground" && argument.empty()) {
        fixture.foreground = readRows(file);
      } else if (keyword == "foreground") {
        uniformForeground = digit(argument);
      } else if (keyword == "background" && argument.empty()) {
        fixture.background = readRows(file);
      } else if (keyword == "background") {
        fixture.background.assign(static_cast<std::size_t>(rows_),
                                  std::string(static_cast<std::size_t>(columns_), digit(argument)));
      } else {
        fail("unknown section '" + keyword + "'");
      }
    }
    if (fixture.characters.empty()) fail("no characters section");
    // Done after the loop because the characters may follow `foreground F` in the file. A uniform
    // colour also replaces a foreground map read from the same fixture.
    if (uniformForeground)
      fixture.foreground = colourEveryGlyph(fixture.characters, *uniformForeground);
    return fixture;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("fixture " + name_ + ", line " + std::to_string(lineNumber_) + ": " +
                             what);
  }

  // Upper case matters because the session's maps use A to F and rows are compared character by
  // character: `background a` fills the map with 'A'. The casts keep bytes above 127 from reaching
  // the ctype functions as negative values, which would be undefined.
  char digit(const std::string& word) const {
    if (word.size() != 1 || !std::isxdigit(static_cast<unsigned char>(word[0])))
      fail("a colour is one hex digit");
    return static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  }

  void readCursor(const std::string& line, ScreenFixture& fixture) const {
    std::istringstream words(line.substr(std::string_view("cursor").size()));
    std::string first;
    words >> first;
    if (first == "hidden") {
      fixture.cursorShown = false;
      return;
    }
    int row = 0, column = 0;
    std::string visibility;
    try {
      // stoi throws on a missing word, a word that is no number and one out of int's range; all
      // three become a fixture error that names the line.
      row = std::stoi(first);
    } catch (const std::exception&) {
      fail("cursor wants a row and a column, or 'hidden'");
    }
    words >> column >> visibility;
    if (!words && visibility.empty()) fail("cursor wants a row, a column and shown or hidden");
    if (visibility != "shown" && visibility != "hidden") fail("cursor is shown or hidden");
    fixture.cursorRow = row;
    fixture.cursorColumn = column;
    fixture.cursorShown = visibility == "shown";
  }

  // The rows of one map, each written between bars so that trailing blanks
  // can be seen.
  Picture readRows(std::ifstream& file) {
    Picture rows;
    std::string line;
    // The count is tested before getline, so the line after the last row stays in the stream for
    // read() to take as a keyword. A surplus row ends up there too and fails as an unknown
    // section.
    while (static_cast<int>(rows.size()) < rows_ && std::getline(file, line)) {
      ++lineNumber_;
      if (!line.empty() && line[0] == '#') continue;
      const std::u32string cells = codePoints(line);
      // With 80 columns a row is 82 code points, bars included. The size is tested first, so an
      // empty line fails before front() or back() is called.
      if (cells.size() != static_cast<std::size_t>(columns_) + 2 || cells.front() != U'|' ||
          cells.back() != U'|')
        fail("a row is " + std::to_string(columns_) + " cells between two bars");
      std::string row;
      for (std::size_t i = 1; i + 1 < cells.size(); ++i) row += utf8(cells[i]);
      rows.push_back(std::move(row));
    }
    if (static_cast<int>(rows.size()) != rows_)
      fail("a map has " + std::to_string(rows_) + " rows");
    return rows;
  }

  // The foreground map of a screen in one colour: blanks have none.
  static Picture colourEveryGlyph(const Picture& characters, char colour) {
    Picture map;
    for (const std::string& row : characters) {
      std::string line;
      for (char32_t c : codePoints(row)) {
        // A cell with any character may have any colour too: in colour F, the row "A ¤" gives "F
        // ¤".
        if (c == Wildcard)
          line += WildcardText;
        else
          line += (c == U' ' || c == U'\u00A0') ? ' ' : colour;
      }
      map.push_back(std::move(line));
    }
    return map;
  }

  std::string name_;
  int rows_;
  int columns_;
  // Goes up beside every getline, in read() and readRows() alike; a new reading loop must do the
  // same or errors name the wrong line.
  int lineNumber_ = 0;
};

}  // namespace

ScreenFixture loadFixture(const std::string& name, int rows, int columns) {
  return FixtureReader(name, rows, columns).read();
}

std::string fixtureDifference(const PtySession& session, const ScreenFixture& fixture) {
  std::string difference;
  auto compare = [&difference](const char* what, const Picture& actual, const Picture& wanted) {
    // An empty map was not stated by the fixture; comparing it would report a wrong number of
    // rows.
    if (wanted.empty()) return;
    const std::string rows = pictureDifference(actual, wanted);
    if (!rows.empty()) difference += std::string(what) + ":\n" + rows;
  };
  compare("characters", picture(session), fixture.characters);
  compare("foreground", foregroundMap(session), fixture.foreground);
  compare("background", backgroundMap(session), fixture.background);
  if (fixture.cursorShown && session.cursorVisible() != *fixture.cursorShown)
    difference +=
        std::string("the cursor is ") + (session.cursorVisible() ? "shown" : "hidden") + "\n";
  // readCursor() sets row and column together, so testing the row covers both. After `cursor
  // hidden` alone neither is set and the position is not compared.
  if (fixture.cursorRow && (session.cursorRow() != *fixture.cursorRow ||
                            session.cursorColumn() != *fixture.cursorColumn))
    difference += "the cursor is at " + std::to_string(session.cursorRow()) + "," +
                  std::to_string(session.cursorColumn()) + ", wanted " +
                  std::to_string(*fixture.cursorRow) + "," + std::to_string(*fixture.cursorColumn) +
                  "\n";
  return difference;
}

}  // namespace qv::e2e
