// Runs the documented sessions on the headless terminal and writes each
// screen as an SVG picture, or checks that the pictures on disk are current.
//
//   quorvandelite_screenshots OUTPUT_DIR
//   quorvandelite_screenshots --check DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "calculator/Calculator.h"
#include "screen/BreakFlag.h"
#include "screen/Console.h"
#include "screen/HeadlessTerminal.h"
#include "tools/screenshots/Sessions.h"
#include "tools/screenshots/SvgPicture.h"

namespace {

namespace fs = std::filesystem;
using qv::shots::Ending;
using qv::shots::Session;

// What is kept of a run once its console and terminal are gone.
struct Shot {
  qv::TextScreen screen;
  bool cursorShown = false;
  Ending ending = Ending::WaitingForKeys;
  bool scriptDone = false;
};

// Plays one session on a terminal and console of its own. The calculator leaves by exception:
// ProgramEnd when it ends itself, ScriptExhausted when it waits for more keys than the script
// holds.
Shot runSession(const Session& session) {
  qv::BreakFlag::take();
  qv::HeadlessTerminal terminal;
  // The clock and the keys must be in place before the calculator starts, since it runs to its end
  // in one call.
  terminal.setTime(qv::shots::documentedTime());
  terminal.type(session.keys);
  qv::Console console(terminal);
  Shot shot;
  try {
    qv::runCalculator(console);
  } catch (const qv::ProgramEnd&) {
    shot.ending = Ending::ProgramEnded;
  } catch (const qv::ScriptExhausted&) {
    shot.ending = Ending::WaitingForKeys;
  }
  // Copied, because the console dies with this function.
  shot.screen = console.screen;
  // At the end the cursor is shown again, after whatever was written last.
  shot.cursorShown = shot.ending == Ending::ProgramEnded || terminal.cursorShownAtLastPresent();
  shot.scriptDone = terminal.scriptDone();
  return shot;
}

// Rows count from 1, and the text must lie within a single row. With row 22 the loop skips every
// other row; with row 0 it searches them all.
bool showsExpectedText(const Shot& shot, const Session& session) {
  for (int r = 1; r <= qv::ScreenRows; ++r) {
    if (session.row != 0 && r != session.row) continue;
    if (qv::rowText(shot.screen, r).find(session.expectedText) != std::string::npos) return true;
  }
  return false;
}

// Why the shot is not the screen the session names, or empty.
std::string faultOf(const Shot& shot, const Session& session) {
  // Checked first: keys left over mean the run stopped early, which would also explain a wrong
  // ending or a missing text.
  if (!shot.scriptDone) return "the program did not take every scripted key";
  if (shot.ending != session.ending)
    return shot.ending == Ending::ProgramEnded ? "the program ended" : "the program still waits";
  if (!showsExpectedText(shot, session))
    return "the screen lacks \"" + std::string(session.expectedText) + "\"";
  return {};
}

// A file that cannot be opened reads as empty, so --check reports a missing picture as out of
// date.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // Flushing first brings buffered write errors into the result; a failed open gives false as
  // well.
  return static_cast<bool>(out.flush());
}

int usage() {
  std::fputs(
      "usage: quorvandelite_screenshots OUTPUT_DIR\n"
      "       quorvandelite_screenshots --check DIR\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return usage();
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc == 3 && !check) return usage();
  // The directory is the last argument in both forms.
  const fs::path dir = argv[argc - 1];
  if (!check) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
      std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message().c_str());
      return 1;
    }
  }

  // Failures are counted instead of stopping the loop, so one run reports on every session.
  int failures = 0;
  for (const Session& session : qv::shots::documentedSessions()) {
    const fs::path path = dir / session.fileName;
    const Shot shot = runSession(session);
    // A faulty shot is neither written nor compared, so a picture already on disk stays as it was.
    if (const std::string fault = faultOf(shot, session); !fault.empty()) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), fault.c_str());
      ++failures;
      continue;
    }
    const std::string svg = qv::shots::svgPicture(
        shot.screen, {.title = session.title, .cursorShown = shot.cursorShown});
    if (check) {
      // Compared byte for byte, which needs the same fixed clock and binary file access on both
      // sides.
      if (readFile(path) != svg) {
        std::fprintf(stderr, "%s: out of date (regenerate the screenshots)\n", path.c_str());
        ++failures;
      }
    } else if (!writeFile(path, svg)) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      ++failures;
    } else {
      std::printf("%s\n", path.c_str());
    }
  }
  // 1 means some session failed; wrong arguments give 2.
  return failures == 0 ? 0 : 1;
}
