#include "python/LoanFrames.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "calculator/LoanRules.h"
#include "cli/BatchLine.h"
#include "cli/FigureForms.h"
#include "cli/LoanFigures.h"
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

// The loan of a frame's row, read as a batch reads a line's fields; false,
// with the batch's message, when a field is wrong.
class RowReader {
 public:
  explicit RowReader(const LoanColumns& loans) : loans_(loans) {}

  bool read(std::size_t row, TypedLoan& typed, std::string& message) {
    BatchFields fields;
    fields.count = MaxLoanFields;
    for (std::size_t i = 0; i < MaxLoanFields; ++i)
      fields.text[i] = fieldText(loans_.columns[i], row, rooms_[i]);
    return readLoanFields(fields, typed, message);
  }

 private:
  const LoanColumns& loans_;
  std::array<std::array<char, 64>, MaxLoanFields> rooms_{};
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
    for (const std::string_view name : {std::string_view{"error"}, std::string_view{"location"}}) {
      FrameColumn& column = frame_.columns.emplace_back();
      column.name = problemField(name).records.name;
      column.kind = FrameColumn::Kind::Integers;
      column.nullable = true;
    }
    FrameColumn& message = frame_.columns.emplace_back();
    message.name = ProblemMessage.package.name;
    message.kind = FrameColumn::Kind::Texts;
    for (FrameColumn& column : frame_.columns) {
      column.doubles.reserve(column.kind == FrameColumn::Kind::Doubles ? count : 0);
      column.integers.reserve(column.kind == FrameColumn::Kind::Integers ? count : 0);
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
        double value = Missing;
        std::from_chars(room.data(), end, value);
        frame_.columns[i].doubles.push_back(value);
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
    for (const std::string_view name : {std::string_view{"error"}, std::string_view{"location"}}) {
      const ProblemField& field = problemField(name);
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
  RowReader reader(loans);
  TypedLoan typed;
  std::string message;
  std::size_t written = 0;
  for (std::size_t first = 0; first < loans.count; first += GroupLoans) {
    const std::size_t count = std::min(GroupLoans, loans.count - first);
    std::size_t enteredCount = 0;
    std::size_t room = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (!reader.read(first + k, typed, message) || group[k].enter(typed) != LoanOutcome::Figures)
        continue;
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
  writeScheduleValues(loans, frame, mostRows(loans.columns[2], loans.count));
  return frame;
}

bool enterFrameLoan(const LoanColumns& loans, std::size_t row, LoanFigures& loan) {
  RowReader reader(loans);
  TypedLoan typed;
  std::string message;
  return reader.read(row, typed, message) && loan.enter(typed) == LoanOutcome::Figures;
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
