// The loan's rules with no screen, per month of a 360-month schedule: the
// month step alone, the row's texts, and a whole CSV row as a batch writes
// it. Drives the work on the batch figures; the command itself is measured
// by batch-bench.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calculator/LoanRules.h"

namespace {

struct LoanTermsTyped {
  double amount;
  double rate;
};

// A spread of amounts and rates like the batch benchmark's loans.
std::vector<LoanTermsTyped> benchLoans() {
  std::vector<LoanTermsTyped> loans;
  for (std::uint64_t i = 0; i < 64; ++i) {
    const double amount = static_cast<double>(1000 + (i * 7919) % 998000);
    const double rate = static_cast<double>(50 + (i * 104729) % 1951) / 100;
    loans.push_back({amount, rate});
  }
  return loans;
}

// The entry and the payment, then the schedule started: the state that a
// 360-month schedule begins from.
qv::CalculatorState startedLoan(const LoanTermsTyped& loan, qv::ArithmeticFaults& faults) {
  qv::CalculatorState state;
  qv::enterAmount(state, faults, loan.amount);
  qv::enterRate(state, faults, loan.rate);
  qv::enterMonths(state, faults, 360);
  qv::deriveMonthlyRate(state, faults);
  qv::computePayment(state, faults);
  qv::savePayment(state, faults);
  qv::startSchedule(state, faults);
  return state;
}

// Runs `perMonth` over whole 360-month schedules of the loans in turn;
// reports months (rows) per second.
template <typename PerMonth>
void runMonths(benchmark::State& bench, PerMonth perMonth) {
  const auto loans = benchLoans();
  qv::ArithmeticFaults faults;
  std::size_t next = 0;
  qv::CalculatorState state = startedLoan(loans[next], faults);
  std::int64_t months = 0;
  for (auto _ : bench) {
    perMonth(state, faults);
    ++months;
    const bool paid = qv::endScheduleIfPaid(state, faults);
    if (paid || !qv::nextMonth(state)) {
      next = (next + 1) % loans.size();
      state = startedLoan(loans[next], faults);
    }
  }
  bench.counters["rows"] =
      benchmark::Counter(static_cast<double>(months), benchmark::Counter::kIsRate);
}

void BM_MonthStep(benchmark::State& bench) {
  runMonths(bench, [](qv::CalculatorState& state, qv::ArithmeticFaults& faults) {
    qv::stepMonth(state, faults);
    qv::storeShownValues(state, faults);
    benchmark::DoNotOptimize(state);
  });
}
BENCHMARK(BM_MonthStep);

void BM_MonthStepAndRowTexts(benchmark::State& bench) {
  qv::MaskState mask;
  qv::MonthRowTexts row;
  runMonths(bench, [&](qv::CalculatorState& state, qv::ArithmeticFaults& faults) {
    qv::stepMonth(state, faults);
    qv::storeShownValues(state, faults);
    qv::writeMonthRowTexts(state, mask, row);
    benchmark::DoNotOptimize(row);
  });
}
BENCHMARK(BM_MonthStepAndRowTexts);

// The row's fields without their blanks, comma-separated, as a CSV record.
void appendTrimmed(std::string& out, const qv::FigureText& figure) {
  const std::string_view text = figure.view();
  std::size_t begin = text.find_first_not_of(' ');
  std::size_t end = text.size();
  if (begin == std::string_view::npos) return;
  if (text[end - 1] == ' ') --end;
  out.append(text.substr(begin, end - begin));
}

void BM_MonthStepAndCsvRow(benchmark::State& bench) {
  qv::MaskState mask;
  qv::MonthRowTexts row;
  std::string out;
  out.reserve(1 << 16);
  runMonths(bench, [&](qv::CalculatorState& state, qv::ArithmeticFaults& faults) {
    qv::stepMonth(state, faults);
    qv::storeShownValues(state, faults);
    qv::writeMonthRowTexts(state, mask, row);
    out.append("12345,");
    appendTrimmed(out, row.month);
    for (const qv::FigureText& money : row.money) {
      out.push_back(',');
      appendTrimmed(out, money);
    }
    out.append(",\n");
    if (out.size() > 60000) out.clear();
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(BM_MonthStepAndCsvRow);

}  // namespace
