#include "terminal/Terminfo.h"

#include <term.h>

#include <algorithm>
#include <cctype>

namespace qv::terminfo {
namespace {

// The raw string, or nothing when the terminal lacks it (tigetstr gives a
// null pointer) or the name is no string capability (it gives -1).
const char* rawText(const char* name) {
  // tigetstr takes a non-const name in older ncurses.
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// A parameterised capability as a function over its parameters, or an
// empty function when the terminal lacks it.
ParameterizedString parameterized(const char* name) {
  const char* raw = rawText(name);
  if (raw == nullptr) return {};
  return [capability = std::string(raw)](int first, int second) {
    const char* expanded = tiparm(capability.c_str(), first, second);
    return expanded == nullptr ? std::string{} : withoutPadding(expanded);
  };
}

}  // namespace

bool load(int fd, const char* type) {
  TERMINAL* previous = cur_term;
  int status = 0;
  if (setupterm(const_cast<char*>(type), fd, &status) != 0) return false;  // not OK
  // A description loaded before is no longer used.
  if (previous != nullptr && previous != cur_term) del_curterm(previous);
  return true;
}

std::string text(const char* name) {
  const char* raw = rawText(name);
  return raw == nullptr ? std::string{} : withoutPadding(raw);
}

int number(const char* name) {
  const int value = tigetnum(const_cast<char*>(name));
  return value < 0 ? -1 : value;
}

// rep(c, n) writes c and then repeats it: what follows c is "repeat the
// character just written", apart from the character itself. Nothing where
// rep has another form.
ParameterizedString repeatLast() {
  const ParameterizedString rep = parameterized("rep");
  if (!rep) return {};
  for (const char probe : {'a', 'b'}) {
    const std::string sample = rep(probe, 3);
    if (sample.empty() || sample[0] != probe || sample.substr(1) != rep('c', 3).substr(1))
      return {};
  }
  return [rep](int more, int) { return rep('a', more + 1).substr(1); };
}

TerminalCapabilities capabilities() {
  TerminalCapabilities caps;
  caps.cursorAddress = parameterized("cup");
  caps.columnAddress = parameterized("hpa");
  caps.rowAddress = parameterized("vpa");
  caps.cursorRight = parameterized("cuf");
  caps.cursorLeft = parameterized("cub");
  caps.cursorUp = parameterized("cuu");
  caps.cursorDown = parameterized("cud");
  caps.eraseCharacters = parameterized("ech");
  caps.repeatLast = repeatLast();
  caps.setForeground = parameterized("setaf");
  caps.setBackground = parameterized("setab");
  caps.exitAttributes = text("sgr0");
  caps.bold = text("bold");
  caps.blink = text("blink");
  caps.cursorInvisible = text("civis");
  caps.cursorNormal = text("cnorm");
  caps.clearScreen = text("clear");
  caps.clearToLineEnd = text("el");
  caps.cursorHome = text("home");
  caps.carriageReturn = text("cr");
  caps.newLine = text("nel");
  caps.cursorLeftOne = text("cub1");
  caps.tabForward = text("ht");
  caps.tabWidth = std::max(number("it"), 0);
  caps.scrollForward = text("ind");
  caps.insertCharacter = text("ich1");
  caps.enterInsertMode = text("smir");
  caps.exitInsertMode = text("rmir");
  caps.colors = std::max(number("colors"), 0);
  caps.autoRightMargin = flag("am");
  caps.eatNewlineGlitch = flag("xenl");
  caps.backColorErase = flag("bce");
  return caps;
}

KeyTable keySequences(const std::vector<KeyCapability>& wanted) {
  KeyTable table;
  for (const KeyCapability& capability : wanted) {
    if (const char* bytes = rawText(capability.name.c_str()))
      table.push_back(KeySequence{bytes, capability.key});
  }
  return table;
}

// Padding is "$<", a number of milliseconds (perhaps with a decimal), then
// "*" or "/" or both, then ">"; anything else that starts with "$<" is text.
std::string withoutPadding(std::string_view capability) {
  std::string result;
  std::size_t i = 0;
  while (i < capability.size()) {
    if (capability.substr(i, 2) == "$<") {
      std::size_t j = i + 2;
      auto digits = [&] {
        const std::size_t from = j;
        while (j < capability.size() && std::isdigit(static_cast<unsigned char>(capability[j])))
          ++j;
        return j > from;
      };
      bool hasNumber = digits();
      if (j < capability.size() && capability[j] == '.') {
        ++j;
        hasNumber = digits() || hasNumber;
      }
      while (j < capability.size() && (capability[j] == '*' || capability[j] == '/')) ++j;
      if (hasNumber && j < capability.size() && capability[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    result += capability[i++];
  }
  return result;
}

}  // namespace qv::terminfo
