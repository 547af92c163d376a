/*
 * Turns a loan's summary, rows and totals into screen text, CSV or JSON, appended to the caller's
 * string; the batch records alone go straight into an OutputBuffer. The text writers compose lines
 * in the ScreenLines they are handed and then move them to the string with takeLines. CSV and JSON
 * reduce the same figure texts to plain numbers first. Each writer gives one piece of the output,
 * so the caller supplies what stands between pieces, such as the commas of a JSON array.
 */
#include "app/ScheduleWriters.h"

#include <charconv>
#include <cstring>

#include "app/FigureForms.h"
#include "app/LoanMessages.h"
#include "calculator/ScreenTexts.h"

namespace qv {
namespace {

void appendMasked(std::string& out, const FigureText& field) {
  appendPlainMasked(out, field.view());
}

void appendJsonFree(std::string& out, const FigureText& freeText) {
  appendJsonNumber(out, plainNumber(freeText.view()));
}

// The sign is written apart from the digits, so appendJsonNumber is given the digits alone.
void appendJsonMasked(std::string& out, const FigureText& field) {
  const PlainMasked plain = plainMasked(field.view());
  if (plain.negative) out.push_back('-');
  appendJsonNumber(out, plain.digits);
}

void appendInteger(std::string& out, long long value) {
  // A 64-bit value takes at most 20 characters, 19 digits and a sign, so to_chars cannot run out
  // of room and its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void printTotal(ScreenLines& lines, const char* label, const FigureText& value) {
  lines.print(label);
  lines.print(value.view());
  lines.endLine();
}

}  // namespace

void appendTextHeading(std::string& out, ScreenLines& lines, const LoanSummary& summary) {
  lines.print(ScreenText::SummaryAmount);
  lines.print(summary.amount.view());
  lines.print(ScreenText::SummaryFor);
  lines.print(summary.months.view());
  lines.print(ScreenText::SummaryMonthsAt);
  lines.print(summary.rate.view());
  lines.print(ScreenText::SummaryPercent);
  lines.endLine();
  if (summary.paymentLineShown) {
    lines.print(ScreenText::SummaryPayment);
    lines.print(summary.payment.view());
    lines.endLine();
  }
  lines.tabTo(ScreenText::HeadingRemainingColumn);
  lines.print(ScreenText::HeadingRemaining);
  lines.tabTo(ScreenText::HeadingInterestColumn);
  lines.print(ScreenText::HeadingInterest);
  lines.endLine();
  lines.print(ScreenText::HeadingMonthBalance);
  // The same column as in the heading row above, so that the two words stand over each other.
  lines.tabTo(ScreenText::HeadingInterestColumn);
  lines.print(ScreenText::HeadingMonthToDate);
  lines.endLine();
  lines.takeLines(out);
}

void appendTextRow(std::string& out, ScreenLines& lines, const ScheduleRow& row) {
  lines.print(row.month.view());
  // Only the first money field is placed by a tab; the other two follow directly, so their spacing
  // rests on the width of the field texts.
  lines.tabTo(ScreenText::RowMoneyColumn);
  lines.print(row.balance.view());
  lines.print(row.interest.view());
  lines.print(row.interestToDate.view());
  lines.endLine();
  lines.takeLines(out);
}

void appendTextTotals(std::string& out, ScreenLines& lines, const LoanTotals& totals) {
  lines.endLine();
  printTotal(lines, ScreenText::TotalsLastPayment, totals.lastPayment);
  printTotal(lines, ScreenText::TotalsPayments, totals.totalPayments);
  printTotal(lines, ScreenText::TotalsMonthlyPayment, totals.monthlyPayment);
  printTotal(lines, ScreenText::TotalsInterest, totals.totalInterest);
  lines.takeLines(out);
}

// Writes no line end: the caller adds it, or further fields.
void appendCsvRow(std::string& out, const ScheduleRow& row) {
  out.append(plainNumber(row.month.view()));
  out.push_back(',');
  appendMasked(out, row.balance);
  out.push_back(',');
  appendMasked(out, row.interest);
  out.push_back(',');
  appendMasked(out, row.interestToDate);
}

CsvScheduleRecords::CsvScheduleRecords(std::int64_t line) {
  const auto written = std::to_chars(prefix_.data(), prefix_.data() + prefix_.size() - 1, line);
  *written.ptr = ',';
  prefixSize_ = static_cast<std::size_t>(written.ptr + 1 - prefix_.data());
}

void CsvScheduleRecords::append(OutputBuffer& out, const ScheduleRowView& row) const {
  // Each field's writer has a figure's room from where it starts: the
  // prefix, four fields and their separators.
  constexpr std::size_t MostRoom = PrefixCapacity + 4 * (FigureText::Capacity + 1) + 1;
  // Checked at compile time, because the writers below get no end pointer and could not stop at a
  // limit.
  static_assert(MostRoom <= OutputBuffer::MaxRoom);
  char* const record = out.room(MostRoom);
  // Copies all 32 bytes, a fixed size whatever the prefix's length. The fields then start at
  // prefixSize_ and overwrite the surplus: after "42," the month goes to offset 3.
  std::memcpy(record, prefix_.data(), PrefixCapacity);
  char* at = record + prefixSize_;
  at = writePlainNumber(at, *row.month);
  *at++ = ',';
  at = writePlainMasked(at, *row.balance);
  *at++ = ',';
  at = writePlainMasked(at, *row.interest);
  *at++ = ',';
  at = writePlainMasked(at, *row.interestToDate);
  *at++ = ',';
  *at++ = '\n';
  // `at` is now just past the newline, so only the bytes written are committed, not the whole of
  // MostRoom.
  out.commit(at);
}

// Members without braces, so that the caller can put more of them into the same object.
void appendJsonLoan(std::string& out, const LoanSummary& summary) {
  out.append("\"amount\":");
  appendJsonFree(out, summary.amount);
  out.append(",\"rate\":");
  appendJsonFree(out, summary.rate);
  out.append(",\"months\":");
  appendJsonFree(out, summary.months);
}

void appendJsonRow(std::string& out, const ScheduleRow& row) {
  out.append("{\"month\":");
  out.append(plainNumber(row.month.view()));
  out.append(",\"balance\":");
  appendJsonMasked(out, row.balance);
  out.append(",\"interest\":");
  appendJsonMasked(out, row.interest);
  out.append(",\"interest_to_date\":");
  appendJsonMasked(out, row.interestToDate);
  out.push_back('}');
}

// The totals are free-form figures like the summary's, so they take appendJsonFree, while a row's
// money goes through appendJsonMasked.
void appendJsonTotals(std::string& out, const LoanTotals& totals) {
  out.append("{\"last_payment\":");
  appendJsonFree(out, totals.lastPayment);
  out.append(",\"total_payments\":");
  appendJsonFree(out, totals.totalPayments);
  out.append(",\"monthly_payment\":");
  appendJsonFree(out, totals.monthlyPayment);
  out.append(",\"total_interest\":");
  appendJsonFree(out, totals.totalInterest);
  out.push_back('}');
}

void appendJsonProblem(std::string& out, const LoanFigures& loan) {
  out.push_back('{');
  // stop() is read only for a Stopped loan; any other outcome gets a reason alone.
  if (loan.outcome() == LoanOutcome::Stopped) {
    const LoanStop& stop = loan.stop();
    out.append("\"text\":");
    appendJsonString(out, stopText(stop));
    out.append(",\"error\":");
    appendInteger(out, static_cast<int>(stop.error.number));
    out.append(",\"location\":");
    appendInteger(out, stop.error.location);
    // A month of 0 means that the stop belongs to no month, and the member is then left out.
    if (stop.month > 0) {
      out.append(",\"month\":");
      appendInteger(out, stop.month);
    }
    out.append(",\"reason\":");
    appendJsonString(out, stopReason(stop, loan.summary()));
  } else {
    out.append("\"reason\":");
    appendJsonString(out, loanProblemMessage(loan));
  }
  out.push_back('}');
}

}  // namespace qv
