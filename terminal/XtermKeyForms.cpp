#include "terminal/XtermKeyForms.h"

namespace qv {

std::string xtermKeySequence(PcKey key, int modifierParameter) {
  const bool modified = modifierParameter != UnmodifiedParameter;
  const std::string modifier = modified ? ";" + std::to_string(modifierParameter) : "";
  for (const LetterForm& form : LetterForms) {
    if (form.key != key) continue;
    if (modified) return "\x1b[1" + modifier + form.final;
    return std::string(key < PcKey::F1 ? "\x1b[" : "\x1bO") + form.final;
  }
  for (const TildeForm& form : TildeForms) {
    if (form.key == key) return "\x1b[" + std::to_string(form.number) + modifier + "~";
  }
  return {};
}

}  // namespace qv
