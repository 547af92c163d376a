#include "terminal/KeyDecoder.h"

#include <string>

#include "keyboard/ScanCodes.h"
#include "terminal/CodePage437.h"
#include "terminal/XtermKeyForms.h"

namespace qv {
namespace {

constexpr char Esc = static_cast<char>(ControlCode::Escape);

// A CSI sequence longer than this is noise, not a key.
constexpr std::size_t MaxSequenceLength = 32;

// SS3 forms of the keypad in application mode, as characters.
struct KeypadForm {
  char final;
  char character;
};
constexpr KeypadForm KeypadForms[] = {
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'},  {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'},
    {'u', '5'},  {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

void add(KeyTable& table, std::string bytes, Key key) {
  table.push_back(KeySequence{std::move(bytes), key});
}

void addLetterForms(KeyTable& table) {
  for (const LetterForm& form : LetterForms) {
    const std::string final(1, form.final);
    // xterm sends CSI P for no key, but SS3 for F1-F4; both forms for the rest.
    if (form.key < PcKey::F1) add(table, std::string(Csi) + final, pcKey(form.key));
    add(table, std::string(Ss3) + final, pcKey(form.key));
    for (int m = 2; m <= 8; ++m) {
      const Key key = pcKey(form.key, modifierOf(m));
      add(table, std::string(Csi) + "1;" + std::to_string(m) + final, key);
      add(table, std::string(Ss3) + std::to_string(m) + final, key);
    }
  }
}

void addTildeForms(KeyTable& table) {
  for (const TildeForm& form : TildeForms) {
    const std::string number = std::to_string(form.number);
    add(table, std::string(Csi) + number + "~", pcKey(form.key));
    for (int m = 2; m <= 8; ++m) {
      add(table, std::string(Csi) + number + ";" + std::to_string(m) + "~",
          pcKey(form.key, modifierOf(m)));
    }
  }
}

void addAltForms(KeyTable& table) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const Key key = scanKey(AltLetterScanCodes[static_cast<std::size_t>(letter - 'a')]);
    add(table, std::string{Esc, letter}, key);
    add(table, std::string{Esc, static_cast<char>(letter - 'a' + 'A')}, key);
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    add(table, std::string{Esc, digit}, scanKey(altDigitScanCode(digit)));
  }
}

// Where a sequence might be a CSI or SS3 sequence not in the table.
enum class Shape { NotOne, Partial, Complete, Broken };

struct Generic {
  Shape shape = Shape::NotOne;
  std::size_t length = 0;
};

// CSI: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, a final 0x40-0x7E.
// SS3: one byte 0x40-0x7E.
Generic genericSequence(std::string_view bytes) {
  const bool csi = bytes.starts_with(Csi);
  const bool ss3 = bytes.starts_with(Ss3);
  if (!csi && !ss3) return {bytes.size() < 2 ? Shape::Partial : Shape::NotOne, 0};
  if (ss3) {
    if (bytes.size() < 3) return {Shape::Partial, 0};
    const auto b = static_cast<unsigned char>(bytes[2]);
    return b >= 0x40 && b <= 0x7E ? Generic{Shape::Complete, 3} : Generic{Shape::NotOne, 0};
  }
  bool intermediates = false;
  for (std::size_t i = 2; i < bytes.size() && i < MaxSequenceLength; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x40 && b <= 0x7E) return {Shape::Complete, i + 1};
    if (b >= 0x30 && b <= 0x3F && !intermediates) continue;
    if (b >= 0x20 && b <= 0x2F) {
      intermediates = true;
      continue;
    }
    return {Shape::Broken, 0};
  }
  return {bytes.size() < MaxSequenceLength ? Shape::Partial : Shape::Broken, 0};
}

// The length of the UTF-8 character a lead byte starts, 0 for a byte that
// cannot start one.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `b` may stand at `index` of the character started by `lead`; the
// narrower second-byte ranges shut out overlong forms, surrogates and code
// points beyond U+10FFFF.
bool utf8Continues(unsigned char lead, std::size_t index, unsigned char b) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return b >= low && b <= high;
}

char32_t utf8Decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  char32_t c = bytes.size() == 2   ? (lead & 0x1F)
               : bytes.size() == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return c;
}

// The key of a byte that stands for itself.
Key singleByteKey(unsigned char b) {
  if (b == 0) return scanKey(CtrlAtScanCode);
  // Terminals send DEL for Backspace; the PC's Backspace is 8.
  if (b == ControlCode::Delete) return characterKey(ControlCode::Backspace);
  return characterKey(b);
}

// The key strings of a terminal description, by capability name.
struct TerminfoKey {
  const char* name;
  PcKey key;
  Modifier modifier;
};
constexpr TerminfoKey TerminfoKeys[] = {
    {"kcuu1", PcKey::Up, Modifier::None},     {"kcud1", PcKey::Down, Modifier::None},
    {"kcuf1", PcKey::Right, Modifier::None},  {"kcub1", PcKey::Left, Modifier::None},
    {"khome", PcKey::Home, Modifier::None},   {"kend", PcKey::End, Modifier::None},
    {"kpp", PcKey::PageUp, Modifier::None},   {"knp", PcKey::PageDown, Modifier::None},
    {"kich1", PcKey::Insert, Modifier::None}, {"kdch1", PcKey::Delete, Modifier::None},
    {"kLFT", PcKey::Left, Modifier::Shift},   {"kRIT", PcKey::Right, Modifier::Shift},
    {"kHOM", PcKey::Home, Modifier::Shift},   {"kEND", PcKey::End, Modifier::Shift},
    {"kPRV", PcKey::PageUp, Modifier::Shift}, {"kNXT", PcKey::PageDown, Modifier::Shift},
    {"kIC", PcKey::Insert, Modifier::Shift},  {"kDC", PcKey::Delete, Modifier::Shift},
};

// kf1-kf12 are the function keys; by the usual convention kf13-kf24 are
// them with Shift, kf25-kf36 with Ctrl and kf49-kf60 with Alt.
struct FunctionKeyBlock {
  int first;
  Modifier modifier;
};
constexpr FunctionKeyBlock FunctionKeyBlocks[] = {
    {1, Modifier::None}, {13, Modifier::Shift}, {25, Modifier::Ctrl}, {49, Modifier::Alt}};

}  // namespace

KeyTable builtInKeyTable() {
  KeyTable table;
  addLetterForms(table);
  addTildeForms(table);
  for (const KeypadForm& form : KeypadForms) {
    add(table, std::string(Ss3) + form.final,
        characterKey(static_cast<std::uint8_t>(form.character)));
  }
  // The Linux console's F1-F5.
  for (int i = 0; i < 5; ++i) {
    add(table, std::string(Csi) + "[" + static_cast<char>('A' + i),
        pcKey(static_cast<PcKey>(static_cast<int>(PcKey::F1) + i)));
  }
  add(table, std::string(BackTabSequence), scanKey(ShiftTabScanCode));
  addAltForms(table);
  return table;
}

std::vector<KeyCapability> keyCapabilities() {
  std::vector<KeyCapability> capabilities;
  for (const TerminfoKey& entry : TerminfoKeys)
    capabilities.push_back({entry.name, pcKey(entry.key, entry.modifier)});
  for (const FunctionKeyBlock& block : FunctionKeyBlocks) {
    for (int i = 0; i < 12; ++i) {
      capabilities.push_back(
          {"kf" + std::to_string(block.first + i),
           pcKey(static_cast<PcKey>(static_cast<int>(PcKey::F1) + i), block.modifier)});
    }
  }
  capabilities.push_back({"kcbt", scanKey(ShiftTabScanCode)});
  return capabilities;
}

KeyTable terminalKeyTable(const KeyTable& described) {
  KeyTable table;
  for (const KeySequence& entry : described) {
    if (entry.bytes.size() >= 2 && entry.bytes[0] == Esc) table.push_back(entry);
  }
  KeyTable builtIn = builtInKeyTable();
  table.insert(table.end(), builtIn.begin(), builtIn.end());
  return table;
}

KeyDecoder::KeyDecoder(KeyTable table, bool utf8) : table_(std::move(table)), utf8_(utf8) {}

void KeyDecoder::feed(std::string_view bytes, DecoderTime now, KeyQueue& out) {
  // Whatever waited past its time is settled before the new bytes join it.
  tick(now, out);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteAt_ = now;
  decode(false, out);
}

void KeyDecoder::tick(DecoderTime now, KeyQueue& out) {
  if (!pending_.empty() && now - lastByteAt_ >= EscapeWait) decode(true, out);
}

std::optional<DecoderTime> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteAt_ + EscapeWait;
}

void KeyDecoder::decode(bool final, KeyQueue& out) {
  while (!pending_.empty()) {
    const Step step = pending_[0] == Esc ? escapeStep(final) : byteStep(final);
    if (step.outcome == Outcome::Wait) return;
    if (step.outcome == Outcome::Emit) out.push_back(step.key);
    pending_.erase(0, step.length);
  }
}

// A sequence the table knows wins, longest first; while the bytes could still
// grow into a longer known sequence, they wait. An unknown but complete CSI
// or SS3 sequence is dropped. Anything else gives Esc (27) and the bytes after
// it are read again as keys of their own.
KeyDecoder::Step KeyDecoder::escapeStep(bool final) const {
  const std::string_view bytes(pending_);
  const KeySequence* longest = nullptr;
  bool couldGrow = false;
  for (const KeySequence& entry : table_) {
    if (bytes.starts_with(entry.bytes)) {
      if (longest == nullptr || entry.bytes.size() > longest->bytes.size()) longest = &entry;
    } else if (std::string_view(entry.bytes).starts_with(bytes)) {
      couldGrow = true;
    }
  }
  if (couldGrow && !final) return {Outcome::Wait};
  const Generic generic = genericSequence(bytes);
  const std::size_t known = longest != nullptr ? longest->bytes.size() : 0;
  if (generic.shape == Shape::Complete && generic.length > known) {
    return {Outcome::Drop, generic.length};
  }
  if (longest != nullptr) return {Outcome::Emit, known, longest->key};
  if (generic.shape == Shape::Partial && !final) return {Outcome::Wait};
  return {Outcome::Emit, 1, characterKey(ControlCode::Escape)};
}

// One byte, or with UTF-8 one character. A UTF-8 character with no code page
// 437 code is dropped, and so is every byte that does not fit a well-formed
// character; a character cut short by a byte that cannot continue it is
// dropped and that byte is read afresh.
KeyDecoder::Step KeyDecoder::byteStep(bool final) const {
  const auto lead = static_cast<unsigned char>(pending_[0]);
  if (!utf8_ || lead < 0x80) return {Outcome::Emit, 1, singleByteKey(lead)};
  const std::size_t length = utf8Length(lead);
  if (length == 0) return {Outcome::Drop, 1};
  std::size_t have = 1;
  while (have < length && have < pending_.size()) {
    if (!utf8Continues(lead, have, static_cast<unsigned char>(pending_[have]))) {
      return {Outcome::Drop, have};
    }
    ++have;
  }
  if (have < length) return final ? Step{Outcome::Drop, have} : Step{Outcome::Wait};
  const std::optional<std::uint8_t> code =
      codeForCodePoint(utf8Decode(std::string_view(pending_).substr(0, length)));
  if (!code) return {Outcome::Drop, length};
  return {Outcome::Emit, length, characterKey(*code)};
}

}  // namespace qv
