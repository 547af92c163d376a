#include "terminal/Terminfo.h"

#include <term.h>

namespace qv::terminfo {

bool load(int fd) {
  int status = 0;
  return setupterm(nullptr, fd, &status) == 0;  // OK
}

std::string text(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

int number(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

std::string expand(const std::string& capability, int first, int second) {
  const char* expanded = tiparm(capability.c_str(), first, second);
  return expanded == nullptr ? std::string{} : std::string(expanded);
}

}  // namespace qv::terminfo
