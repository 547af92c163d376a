// The whole calculator on the headless terminal: a loan of 32767 months
// paged to the end (1821 pages), the longest schedule the program can show.
#include <benchmark/benchmark.h>

#include <string>

#include "calculator/Calculator.h"
#include "screen/HeadlessTerminal.h"

namespace {

void BM_LongestScheduleHeadless(benchmark::State& state) {
  // No payment and no whole-cent interest: the loan runs to its last month.
  const std::string keys = std::string(" 1\r0.01\r32767\r") + "2\r0\r1\r" + std::string(1821, 'n');
  for (auto _ : state) {
    qv::HeadlessTerminal terminal;
    terminal.type(keys);
    qv::Console console(terminal);
    try {
      qv::runCalculator(console);
    } catch (const qv::ScriptExhausted&) {
      // At the totals' wait: the whole schedule has been shown.
    }
    benchmark::DoNotOptimize(console.screen);
  }
  state.counters["pages"] = 1821;
}
BENCHMARK(BM_LongestScheduleHeadless)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
