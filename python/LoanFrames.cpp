#include "python/LoanFrames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "calculator/LoanRules.h"
#include "cli/BatchLine.h"
#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"
#include "cli/NumberField.h"
#include "cli/RecordFields.h"
#include "numbers/MaskedNumberText.h"

namespace qv::python {
namespace {

constexpr double Missing = std::numeric_limits<double>::quiet_NaN();

// The figures of a loan's frame row: the payment in force and the totals
// but the monthly payment (the payment stands for it), as a batch record
// has them after the loan's own fields.
inline constexpr auto FigureFields =
    joinFields(std::array{PaymentField}, withoutField(TotalsFields, "monthly_payment"));

// A problem's field that the records show, by its name.
const ProblemField& problemField(std::string_view name) {
  for (const ProblemField& field : ProblemFields)
    if (field.records.name == name) return field;
  return ProblemFields[0];
}

// A loan's field at `row` as the text a batch line would hold; empty where
// the value is missing.
std::string_view fieldText(const LoanColumn& column, std::size_t row, std::array<char, 64>& room) {
  switch (column.kind) {
    case LoanColumn::Kind::Absent: return {};
    case LoanColumn::Kind::Texts:
      return column.missing[row] != 0 ? std::string_view{} : std::string_view{column.texts[row]};
    case LoanColumn::Kind::Integers: {
      const auto end =
          std::to_chars(room.data(), room.data() + room.size(), column.integers[row]).ptr;
      return {room.data(), static_cast<std::size_t>(end - room.data())};
    }
    case LoanColumn::Kind::Doubles: {
      const double value = column.doubles[row];
      if (std::isnan(value)) return {};
      // The shortest text that reads back as the same double, as Python's
      // repr writes it.
      const auto end = std::to_chars(room.data(), room.data() + room.size(), value).ptr;
      return {room.data(), static_cast<std::size_t>(end - room.data())};
    }
  }
  return {};
}

// A plain figure's text to the nearest double, as from_chars reads it. A
// text of a point and at most 15 digits is a whole number exact in a double
// over a power of ten exact too, and one division rounds it to nearest as
// from_chars does; any other text goes to from_chars.
double figureValue(const char* first, const char* last) {
  static constexpr std::array<double, 16> PowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int MostDigits = 15;
  const bool negative = first != last && *first == '-';
  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionDigits = -1;  // -1: no point yet
  const char* at = first + (negative ? 1 : 0);
  for (; at != last && digitCount <= MostDigits; ++at) {
    if (*at == '.' && fractionDigits < 0) {
      fractionDigits = 0;
      continue;
    }
    const auto digit = static_cast<unsigned>(*at - '0');
    if (digit > 9) break;
    digits = digits * 10 + digit;
    ++digitCount;
    if (fractionDigits >= 0) ++fractionDigits;
  }
  if (at == last && digitCount > 0 && digitCount <= MostDigits) {
    const double magnitude = static_cast<double>(digits) /
                             PowersOfTen[static_cast<std::size_t>(std::max(fractionDigits, 0))];
    return negative ? -magnitude : magnitude;
  }
  double value = Missing;
  std::from_chars(first, last, value);
  return value;
}

// The loan of a frame's row, read as a batch reads a line's fields; false,
// with the batch's message, when a field is wrong.
class RowReader {
 public:
  explicit RowReader(const LoanColumns& loans) : loans_(loans) {
    // Room for as many readings as there are loans, up to MostReadings.
    const std::size_t room = std::bit_ceil(std::clamp<std::size_t>(loans.count, 1, MostReadings));
    for (std::size_t i = 0; i < MaxLoanFields; ++i)
      if (loans_.columns[i].kind == LoanColumn::Kind::Doubles) readings_[i].resize(room);
  }

  bool read(std::size_t row, TypedLoan& typed, std::string& message) {
    // Each field read as its text would be; a row with a field that is
    // empty or wrong is read again as a batch line, for its message.
    std::array<Extended, MaxLoanFields> values{};
    bool payment = true;
    for (std::size_t i = 0; i < MaxLoanFields; ++i) {
      if (i == MaxLoanFields - 1 && isMissing(loans_.columns[i], row)) {
        payment = false;
        break;
      }
      if (!readField(i, row, values[i])) return readAsLine(row, typed, message);
    }
    typed.amount = values[0];
    typed.rate = values[1];
    typed.months = values[2];
    typed.payment.reset();
    if (payment) typed.payment = values[3];
    return true;
  }

 private:
  // A double's reading, kept where the bits of a double fall, so that a
  // value met again (a rate, a term) is read once.
  struct Reading {
    std::uint64_t bits = 0;
    bool known = false;
    Extended value = 0;
  };
  static constexpr std::size_t MostReadings = 4096;

  static bool isMissing(const LoanColumn& column, std::size_t row) {
    switch (column.kind) {
      case LoanColumn::Kind::Absent: return true;
      case LoanColumn::Kind::Texts: return column.missing[row] != 0;
      case LoanColumn::Kind::Integers: return false;
      case LoanColumn::Kind::Doubles: return std::isnan(column.doubles[row]);
    }
    return true;
  }

  // The field's value as the number reader reads its text, or false where
  // it reads none.
  bool readField(std::size_t i, std::size_t row, Extended& value) {
    const LoanColumn& column = loans_.columns[i];
    if (column.kind == LoanColumn::Kind::Integers || column.kind == LoanColumn::Kind::Doubles) {
      const double number = column.kind == LoanColumn::Kind::Integers
                                ? static_cast<double>(column.integers[row])
                                : column.doubles[row];
      if (isSmallWhole(column, row, number)) {
        // Its text (its digits, or fewer with an exponent) stands for the
        // whole number itself, which the reader makes exactly ("-0": 0).
        value = number == 0 ? Extended(0) : Extended(number);
        return true;
      }
      if (column.kind == LoanColumn::Kind::Doubles) {
        const auto bits = std::bit_cast<std::uint64_t>(number);
        // The hash's top bits pick the place (Fibonacci hashing).
        const std::size_t place = ((bits * 0x9E3779B97F4A7C15U) >> 52) & (readings_[i].size() - 1);
        Reading& kept = readings_[i][place];
        if (kept.known && kept.bits == bits) {
          value = kept.value;
          return true;
        }
        if (!readText(fieldText(column, row, rooms_[i]), value)) return false;
        kept = {bits, true, value};
        return true;
      }
    }
    return readText(fieldText(column, row, rooms_[i]), value);
  }

  // A whole number below 2^53 in magnitude: exact in a double and in the
  // reader's 18 digits.
  static bool isSmallWhole(const LoanColumn& column, std::size_t row, double number) {
    constexpr double Limit = 9007199254740992.0;  // 2^53
    if (column.kind == LoanColumn::Kind::Integers) {
      const std::int64_t whole = column.integers[row];
      return whole > -(std::int64_t{1} << 53) && whole < (std::int64_t{1} << 53);
    }
    return std::fabs(number) < Limit && std::nearbyint(number) == number;
  }

  static bool readText(std::string_view text, Extended& value) {
    if (text.empty()) return false;
    const FieldReading reading = readNumberField(text);
    value = reading.value;
    return reading.ok();
  }

  bool readAsLine(std::size_t row, TypedLoan& typed, std::string& message) {
    BatchFields fields;
    fields.count = MaxLoanFields;
    for (std::size_t i = 0; i < MaxLoanFields; ++i)
      fields.text[i] = fieldText(loans_.columns[i], row, rooms_[i]);
    return readLoanFields(fields, typed, message);
  }

  const LoanColumns& loans_;
  std::array<std::array<char, 64>, MaxLoanFields> rooms_{};
  std::array<std::vector<Reading>, MaxLoanFields> readings_;
};

// The frame's columns of the totals, filled a loan at a time.
class TotalsColumns {
 public:
  TotalsColumns(std::size_t count, bool texts) : texts_(texts) {
    for (const LoanField& field : FigureFields) {
      FrameColumn& column = frame_.columns.emplace_back();
      column.name = field.names.records;
      column.kind = texts ? FrameColumn::Kind::Texts : FrameColumn::Kind::Doubles;
    }
    for (std::size_t k = 0; k < stopFields_.size(); ++k) {
      stopFields_[k] = &problemField(k == 0 ? "error" : "location");
      FrameColumn& column = frame_.columns.emplace_back();
      column.name = stopFields_[k]->records.name;
      column.kind = FrameColumn::Kind::Integers;
      column.nullable = true;
    }
    FrameColumn& message = frame_.columns.emplace_back();
    message.name = ProblemMessage.package.name;
    message.kind = FrameColumn::Kind::Texts;
    message.texts.ends.reserve(count);
    message.texts.missing.reserve(count);
    for (FrameColumn& column : frame_.columns) {
      column.doubles.reserve(column.kind == FrameColumn::Kind::Doubles ? count : 0);
      column.integers.reserve(column.kind == FrameColumn::Kind::Integers ? count : 0);
      column.missing.reserve(column.kind == FrameColumn::Kind::Integers ? count : 0);
    }
  }

  // A loan whose schedule has run to its end (`totals`: its totalsAtEnd).
  void addLoan(const LoanFigures& loan, const LoanTotals& totals) {
    const LoanResult result{loan, &totals};
    std::array<char, FigureText::Capacity + 16> room;
    for (std::size_t i = 0; i < FigureFields.size(); ++i) {
      const LoanField& field = FigureFields[i];
      const FigureText* text = field.text(result);
      if (text == nullptr) {
        if (texts_)
          frame_.columns[i].texts.addMissing();
        else
          frame_.columns[i].doubles.push_back(Missing);
        continue;
      }
      const char* end = writePlainFigure(room.data(), field.form, text->view());
      if (texts_) {
        frame_.columns[i].texts.add({room.data(), static_cast<std::size_t>(end - room.data())});
      } else {
        // The figure as printed, to the nearest double: the engine works
        // the totals out in extended precision, whose 16 digits a double
        // need not print again, but the printed figure it holds to its
        // last digit.
        frame_.columns[i].doubles.push_back(figureValue(room.data(), end));
      }
    }
    const Problem problem(loan);
    addProblem(loan.outcome() == LoanOutcome::Figures ? nullptr : &problem);
  }

  void addLineProblem(std::string_view message) {
    for (std::size_t i = 0; i < FigureFields.size(); ++i) {
      if (texts_)
        frame_.columns[i].texts.addMissing();
      else
        frame_.columns[i].doubles.push_back(Missing);
    }
    const Problem problem(message);
    addProblem(&problem);
  }

  Frame take() { return std::move(frame_); }

 private:
  void addProblem(const Problem* problem) {
    std::size_t at = FigureFields.size();
    for (const ProblemField* stopField : stopFields_) {
      const ProblemField& field = *stopField;
      FrameColumn& column = frame_.columns[at++];
      const bool shown = problem != nullptr && problemHas(field.records.when, *problem);
      column.integers.push_back(shown ? field.integer(*problem) : 0);
      column.missing.push_back(shown ? 0 : 1);
    }
    TextColumn& message = frame_.columns[at].texts;
    if (problem != nullptr)
      message.add(ProblemMessage.text(*problem));
    else
      message.addMissing();
  }

  bool texts_;
  // The stop's fields of the columns after the figures: error, location.
  std::array<const ProblemField*, 2> stopFields_{};
  Frame frame_;
};

// The most rows that schedules of these months can have (a schedule has
// at most 32767), or 0 where the months are texts.
std::size_t mostRows(const LoanColumn& months, std::size_t count) {
  constexpr double MostMonths = 32767;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = months.kind == LoanColumn::Kind::Doubles ? months.doubles[i]
                         : months.kind == LoanColumn::Kind::Integers
                             ? static_cast<double>(months.integers[i])
                             : 0;
    if (value >= 0.5) rows += static_cast<std::size_t>(std::min(std::nearbyint(value), MostMonths));
  }
  return rows;
}

}  // namespace

const std::vector<std::string_view>& loanColumnNames() {
  static const std::vector<std::string_view> names(TypedLoanNames.begin(), TypedLoanNames.end());
  return names;
}

Frame totalsFrame(const LoanColumns& loans, bool texts) {
  TotalsColumns columns(loans.count, texts);
  RowReader reader(loans);
  // Loans side by side, as the batch works out its totals; a row whose
  // fields are wrong waits with its message in its place.
  constexpr std::size_t GroupLoans = 4 * MonthsAheadTogether;
  std::vector<LoanFigures> group(GroupLoans);
  std::array<LoanFigures*, GroupLoans> entered{};
  std::array<std::optional<std::string>, GroupLoans> problems;
  TypedLoan typed;
  std::string message;
  for (std::size_t first = 0; first < loans.count; first += GroupLoans) {
    const std::size_t count = std::min(GroupLoans, loans.count - first);
    std::size_t enteredCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
      problems[k].reset();
      if (!reader.read(first + k, typed, message)) {
        problems[k] = message;
        continue;
      }
      group[k].enter(typed);
      entered[enteredCount++] = &group[k];
    }
    LoanFigures::runToTheEndTogether(std::span(entered.data(), enteredCount));
    for (std::size_t k = 0; k < count; ++k) {
      if (problems[k]) {
        columns.addLineProblem(*problems[k]);
        continue;
      }
      const LoanTotals totals = group[k].totalsAtEnd();
      columns.addLoan(group[k], totals);
    }
  }
  return columns.take();
}

namespace {

// The values' columns: the rows written in place, loans side by side a
// group at a time (LoanFigures::writeRowsTogether), each group in room for
// its loans' most rows from where the one before ended.
void writeScheduleValues(const LoanColumns& loans, Frame& frame, std::size_t most) {
  FrameColumn& place = frame.columns[0];
  ColumnValues<std::int64_t>* month = nullptr;
  std::array<ColumnValues<double>*, 3> money{};
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    FrameColumn& column = frame.columns[1 + i];
    const auto whole = RowFields[i].whole;
    if (whole == &ScheduleRowFigures::month) month = &column.integers;
    if (whole == &ScheduleRowFigures::balanceCents) money[0] = &column.doubles;
    if (whole == &ScheduleRowFigures::interestCents) money[1] = &column.doubles;
    if (whole == &ScheduleRowFigures::interestToDateCents) money[2] = &column.doubles;
  }
  std::array<ColumnValues<std::int64_t>*, 2> integers{&place.integers, month};
  const auto makeRoom = [&](std::size_t rows) {
    for (ColumnValues<std::int64_t>* column : integers) column->resize(rows);
    for (ColumnValues<double>* column : money) column->resize(rows);
  };
  makeRoom(most);
  constexpr std::size_t GroupLoans = 4 * MonthsAheadTogether;
  std::vector<LoanFigures> group(GroupLoans);
  std::array<LoanFigures*, GroupLoans> entered{};
  std::array<std::size_t, GroupLoans> places{};
  std::array<std::size_t, GroupLoans> counts{};
  FrameLoanEntry entry(loans);
  std::size_t written = 0;
  for (std::size_t first = 0; first < loans.count; first += GroupLoans) {
    const std::size_t count = std::min(GroupLoans, loans.count - first);
    std::size_t enteredCount = 0;
    std::size_t room = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (!entry.enter(first + k, group[k])) continue;
      room += group[k].mostRows();
      places[enteredCount] = first + k;
      entered[enteredCount++] = &group[k];
    }
    // Months given as texts have no most rows ahead: the room grows.
    if (written + room > month->size()) makeRoom(std::max(written + room, 2 * month->size()));
    const ScheduleColumns columns{month->data() + written, (*money[0]).data() + written,
                                  (*money[1]).data() + written, (*money[2]).data() + written};
    const std::size_t rows = LoanFigures::writeRowsTogether(
        std::span(entered.data(), enteredCount), columns, std::span(counts.data(), enteredCount));
    std::int64_t* placeAt = place.integers.data() + written;
    for (std::size_t k = 0; k < enteredCount; ++k)
      placeAt = std::fill_n(placeAt, counts[k], static_cast<std::int64_t>(places[k]));
    written += rows;
  }
  makeRoom(written);
}

}  // namespace

Frame scheduleFrame(const LoanColumns& loans) {
  Frame frame;
  frame.columns.resize(1 + RowFields.size());
  FrameColumn& place = frame.columns[0];
  place.name = LoanPlaceColumn;
  place.kind = FrameColumn::Kind::Integers;
  // The month is a whole number; the money is values.
  for (std::size_t i = 0; i < RowFields.size(); ++i) {
    FrameColumn& column = frame.columns[1 + i];
    column.name = RowFields[i].names.records;
    column.kind = RowFields[i].form != FieldForm::Masked ? FrameColumn::Kind::Integers
                                                         : FrameColumn::Kind::Doubles;
  }
  // Room for the most rows the loans can have, where their months are
  // numbers: the columns are then written with no copy as they grow, and
  // the pages of room that a loan paid early leaves are never touched.
  writeScheduleValues(loans, frame, mostScheduleRows(loans));
  return frame;
}

struct FrameLoanEntry::Reader {
  explicit Reader(const LoanColumns& loans) : rows(loans) {}
  RowReader rows;
  TypedLoan typed;
  std::string message;
};

FrameLoanEntry::FrameLoanEntry(const LoanColumns& loans)
    : reader_(std::make_unique<Reader>(loans)) {}
FrameLoanEntry::~FrameLoanEntry() = default;

bool FrameLoanEntry::enter(std::size_t row, LoanFigures& loan) {
  return reader_->rows.read(row, reader_->typed, reader_->message) &&
         loan.enter(reader_->typed) == LoanOutcome::Figures;
}

std::size_t mostScheduleRows(const LoanColumns& loans) {
  return mostRows(loans.columns[2], loans.count);
}

std::string plainMoneyText(double value) {
  MaskState mask;
  startMask(mask, MoneyMask);
  const Text text = maskedNumberText(mask, Extended(value), 0);
  std::string plain;
  appendPlainFigure(plain, FieldForm::Masked, text);
  return plain;
}

}  // namespace qv::python
