/*
 * Looks a key up in the letter forms first, then in the tilde forms, so Home ends in H and not in
 * ~.
 */
#include "terminal/XtermKeyForms.h"

namespace qv {

std::string xtermKeySequence(PcKey key, int modifierParameter) {
  const bool modified = modifierParameter != UnmodifiedParameter;
  const std::string modifier = modified ? ";" + std::to_string(modifierParameter) : "";
  for (const LetterForm& form : LetterForms) {
    if (form.key != key) continue;
    if (modified) return std::string(Csi) + "1" + modifier + form.final;
    return std::string(key < PcKey::F1 ? Csi : Ss3) + form.final;
  }
  for (const TildeForm& form : TildeForms) {
    // F5 with modifier parameter 2 gives CSI 15;2~.
    if (form.key == key) return std::string(Csi) + std::to_string(form.number) + modifier + "~";
  }
  return {};
}

}  // namespace qv
