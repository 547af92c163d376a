#include "cli/BatchLine.h"

#include "cli/FieldText.h"
#include "cli/NumberField.h"

namespace qv {
namespace {

bool sameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

// A field in quotes that starts at `from` (blanks may stand around the
// quotes): its text, and where the field ends (the comma or the line's
// end); false when the field is not one.
bool readQuotedField(std::string_view line, std::size_t from, std::string& unquoted,
                     std::string_view& text, std::size_t& end) {
  const std::size_t open = firstNonBlank(line, from);
  if (open == line.size() || line[open] != '"') return false;
  bool doubled = false;
  std::size_t close = open + 1;
  for (;; close += 2) {
    close = line.find('"', close);
    if (close == std::string_view::npos) return false;
    if (close + 1 == line.size() || line[close + 1] != '"') break;
    doubled = true;
  }
  end = firstNonBlank(line, close + 1);
  if (end != line.size() && line[end] != ',') return false;
  text = line.substr(open + 1, close - open - 1);
  if (doubled) {
    const std::size_t start = unquoted.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      unquoted.push_back(text[i]);
      if (text[i] == '"') ++i;  // the second of the pair
    }
    text = std::string_view(unquoted).substr(start);
  }
  return true;
}

}  // namespace

BatchFields splitBatchLine(std::string_view line, std::string& unquoted) {
  // The unquoted texts never outgrow the line: the views into it stay valid.
  unquoted.clear();
  unquoted.reserve(line.size());
  BatchFields fields;
  std::size_t start = 0;
  for (;;) {
    std::string_view text;
    std::size_t end = 0;
    if (!readQuotedField(line, start, unquoted, text, end)) {
      end = std::min(line.find(',', start), line.size());
      text = line.substr(start, end - start);
    }
    if (fields.count < MaxLoanFields) fields.text[fields.count] = text;
    ++fields.count;
    if (end == line.size()) return fields;
    start = end + 1;
  }
}

bool isHeaderLine(const BatchFields& fields) {
  if (fields.count < 3 || fields.count > MaxLoanFields) return false;
  for (std::size_t i = 0; i < fields.count; ++i)
    if (!sameWord(withoutBlanks(fields.text[i]), TypedLoanNames[i])) return false;
  return true;
}

bool readLoanFields(const BatchFields& fields, TypedLoan& loan, std::string& message) {
  // A spreadsheet writes a row without a payment with its comma.
  const bool noPayment =
      fields.count == MaxLoanFields && withoutBlanks(fields.text[MaxLoanFields - 1]).empty();
  const std::size_t count = noPayment ? MaxLoanFields - 1 : fields.count;
  if (count < 3 || count > MaxLoanFields) {
    message = "has " + std::to_string(fields.count) + (fields.count == 1 ? " field" : " fields") +
              "; a loan is amount,rate,months or amount,rate,months,payment";
    return false;
  }
  std::array<Extended, MaxLoanFields> values{};
  for (std::size_t i = 0; i < count; ++i) {
    const FieldReading reading = readNumberField(fields.text[i]);
    if (!reading.ok()) {
      message = "field " + std::to_string(i + 1) + " (" + std::string(TypedLoanNames[i]) + ") " +
                describeFieldProblem(fields.text[i], reading);
      return false;
    }
    values[i] = reading.value;
  }
  loan.amount = values[0];
  loan.rate = values[1];
  loan.months = values[2];
  loan.payment.reset();
  if (count == MaxLoanFields) loan.payment = values[3];
  return true;
}

}  // namespace qv
