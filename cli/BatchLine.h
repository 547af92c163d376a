#pragma once
// One line of the batch input: its fields as CSV writes them (RFC 4180, as
// spreadsheets and CSV libraries do), and the loan they make.
#include <array>
#include <string>
#include <string_view>

#include "cli/LoanFigures.h"
#include "cli/RecordFields.h"

namespace qv {

// amount,rate,months[,payment]: a header line's fields (TypedLoanNames).
constexpr std::size_t MaxLoanFields = TypedLoanNames.size();

struct BatchFields {
  // The first MaxLoanFields fields: as given, or a quoted field's text
  // without its quotes.
  std::array<std::string_view, MaxLoanFields> text;
  std::size_t count = 0;  // all of the line's fields
};

// The line's fields. A field in double quotes may hold commas, and a doubled
// quote in it stands for a quote; such texts are kept in `unquoted`, which
// must outlive the fields. A quote anywhere else leaves the field as given.
BatchFields splitBatchLine(std::string_view line, std::string& unquoted);

// The field names in either case, as a first line may give them.
bool isHeaderLine(const BatchFields& fields);

// The loan of a line's fields; on a problem false, and why in `message`
// (`field 3 (months) is "12x": ...`). An empty payment field is no payment.
bool readLoanFields(const BatchFields& fields, TypedLoan& loan, std::string& message);

}  // namespace qv
