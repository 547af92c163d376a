// The number texts per call, side by side with the C library's formatting of
// the same values to 16 significant digits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "numbers/MaskedNumberText.h"
#include "numbers/NumberText.h"

namespace {

using qv::Extended;

// What the calculator prints: money amounts in dollars and in cents,
// rates, month counts and the quotients of the totals.
std::vector<Extended> calculatorValues() {
  std::mt19937_64 random(99);
  std::uniform_real_distribution<double> dollars(0.0, 1e8);
  std::vector<Extended> values;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 4) {
      case 0: values.push_back(static_cast<double>(dollars(random))); break;
      case 1:
        values.push_back(static_cast<Extended>(static_cast<long>(dollars(random) * 100)) / 100);
        break;
      case 2: values.push_back(static_cast<double>(dollars(random) / 1e9)); break;
      default: values.push_back(static_cast<Extended>(i % 400)); break;
    }
  }
  return values;
}

// Any 64-bit float, every exponent about equally likely.
std::vector<Extended> wideValues() {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> significand(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-300, 300);
  std::vector<Extended> values;
  for (int i = 0; i < 4096; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17ge%d", significand(random), decade(random));
    values.push_back(std::strtod(text, nullptr));
  }
  return values;
}

// What a schedule row shows: whole cents up to 10^10, divided by 100 and
// stored in a 64-bit float field.
std::vector<Extended> scheduleValues() {
  std::mt19937_64 random(360);
  std::vector<Extended> values;
  for (int i = 0; i < 4096; ++i) {
    const auto cents = static_cast<long>(random() % (i % 2 == 0 ? 100000000 : 10000000000));
    values.push_back(static_cast<double>(static_cast<Extended>(cents) / 100));
  }
  return values;
}

const std::vector<Extended>& valuesFor(const benchmark::State& state) {
  static const std::vector<Extended> calculator = calculatorValues();
  static const std::vector<Extended> wide = wideValues();
  static const std::vector<Extended> schedule = scheduleValues();
  switch (state.range(0)) {
    case 0: return calculator;
    case 1: return wide;
    default: return schedule;
  }
}

void numberText(benchmark::State& state) {
  const auto& values = valuesFor(state);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::numberText(values[i++ % values.size()], 0));
  }
}

void maskedNumberText(benchmark::State& state) {
  const auto& values = valuesFor(state);
  qv::MaskState mask;
  qv::startMask(mask, "########.##-");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::maskedNumberText(mask, values[i++ % values.size()], 0));
  }
}

// The same written into a fixed buffer, as a schedule's rows are: the value
// as the 64-bit float field that holds it.
void maskedNumberTextInPlace(benchmark::State& state) {
  const auto& values = valuesFor(state);
  qv::MaskState mask;
  qv::startMask(mask, "########.##-");
  qv::FigureText text;
  std::size_t i = 0;
  for (auto _ : state) {
    qv::writeMaskedNumberText(mask, static_cast<double>(values[i++ % values.size()]), 0, text);
    benchmark::DoNotOptimize(text);
  }
}

void snprintfLongDouble(benchmark::State& state) {
  const auto& values = valuesFor(state);
  char buffer[40];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Le",
                                           static_cast<long double>(values[i++ % values.size()])));
    benchmark::ClobberMemory();
  }
}

// Values 0: the calculator's values; 1: the whole 64-bit float range;
// 2: a schedule's money (whole cents in dollars).
BENCHMARK(numberText)->ArgName("values")->Arg(0)->Arg(1);
BENCHMARK(maskedNumberText)->ArgName("values")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(maskedNumberTextInPlace)->ArgName("values")->Arg(2);
BENCHMARK(snprintfLongDouble)->ArgName("values")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
