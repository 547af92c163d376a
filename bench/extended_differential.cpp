// The long run of the differential test: every operation of the software
// extended type against the x87, bit for bit, on OPERANDS cases each (10^8
// by default), drawn as the unit test draws them (tests/numbers/
// ExtendedDifferential.h), on all cores. Then the power by logarithm, which
// may differ in the last place: against a 113-bit power (libquadmath) and
// against the x87's exp2(x log2|b|). Then the conversions to and from the
// 128-bit binary format, arm64's long double. And, with --texts, a digest of the
// number texts and the reader on the build's own Extended, to compare a
// software build with a hardware one.
//
// Usage: quorvandelite_extended_differential [--operands N] [--threads T]
//          [--seed S] [--only OPERATION] [--texts N]
// Exits 1 when any operation or conversion differs.
#include <quadmath.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numbers/MaskedNumberText.h"
#include "numbers/NumberReader.h"
#include "numbers/NumberText.h"
#include "tests/numbers/ExtendedDifferential.h"

namespace {

using namespace qv::differential;

struct Options {
  std::uint64_t operands = 100000000;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::uint64_t seed = 1;
  std::string only;
  std::uint64_t texts = 0;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--operands") {
      options.operands = std::strtoull(value, nullptr, 10);
    } else if (name == "--threads") {
      options.threads = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (name == "--seed") {
      options.seed = std::strtoull(value, nullptr, 10);
    } else if (name == "--only") {
      options.only = value;
    } else if (name == "--texts") {
      options.texts = std::strtoull(value, nullptr, 10);
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      std::exit(2);
    }
  }
  return options;
}

// Runs `body(random, first, count)` over `total` items split among the threads.
template <typename Body>
void onAllThreads(const Options& options, std::uint64_t salt, std::uint64_t total, Body body) {
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < options.threads; ++t) {
    const std::uint64_t first = total * t / options.threads;
    const std::uint64_t last = total * (t + 1) / options.threads;
    threads.emplace_back([&, t, first, last] {
      Random random(options.seed * 0x9E3779B97F4A7C15 + salt * 1000003 + t);
      body(random, last - first);
    });
  }
  for (auto& thread : threads) thread.join();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What an extended result is: not a number, subnormal, zero, infinite, or
// another value; only for the operations whose result is a value.
enum class Kind { NotANumber, Subnormal, Zero, Infinite, Other };
constexpr std::size_t KindCount = 5;

bool givesValue(Operation operation) {
  switch (operation) {
    case Operation::Compare:
    case Operation::NearestInt64:
    case Operation::SmallWholeToUint64:
    case Operation::BinaryExponent:
    case Operation::ToDouble:
    case Operation::ToFloat:
    case Operation::ProductToDouble: return false;
    default: return true;
  }
}

Kind kindOf(const Outcome& outcome) {
  const int biased = outcome.signAndExponent & qv::SoftExtended::ExponentMask;
  if (biased == qv::SoftExtended::ExponentMask)
    return (outcome.significand << 1) != 0 ? Kind::NotANumber : Kind::Infinite;
  if (biased == 0) return outcome.significand == 0 ? Kind::Zero : Kind::Subnormal;
  return Kind::Other;
}

// Every operation, bit for bit; returns the number of differences.
std::uint64_t runOperations(const Options& options) {
  std::printf(
      "Software extended type against the x87: %llu operands per operation, %u threads, seed "
      "%llu\n",
      static_cast<unsigned long long>(options.operands), options.threads,
      static_cast<unsigned long long>(options.seed));
  std::printf("  %-24s %12s %11s %8s   results: %s\n", "operation", "operands", "differences",
              "seconds", "subnormal zero infinite not-a-number");
  std::uint64_t allDifferences = 0;
  for (int op = 0; op < OperationCount; ++op) {
    const auto operation = static_cast<Operation>(op);
    if (!options.only.empty() && options.only != OperationNames[static_cast<std::size_t>(op)])
      continue;
    std::atomic<std::uint64_t> differences{0};
    std::array<std::atomic<std::uint64_t>, KindCount> kinds{};
    std::mutex reporting;
    const auto start = std::chrono::steady_clock::now();
    onAllThreads(options, static_cast<std::uint64_t>(op), options.operands,
                 [&](Random& random, std::uint64_t count) {
                   std::uint64_t found = 0;
                   std::array<std::uint64_t, KindCount> kind{};
                   for (std::uint64_t i = 0; i < count; ++i) {
                     const Case c = drawCase(random, operation);
                     const Outcome soft = softOutcome(c);
                     const Outcome hard = hardOutcome(c);
                     if (givesValue(operation)) ++kind[static_cast<std::size_t>(kindOf(hard))];
                     if (soft == hard) continue;
                     if (++found <= 3) {
                       const std::lock_guard<std::mutex> lock(reporting);
                       std::printf("    %s\n", describe(c, soft, hard).c_str());
                     }
                   }
                   differences += found;
                   for (std::size_t k = 0; k < KindCount; ++k) kinds[k] += kind[k];
                 });
    const auto share = [&](Kind k) {
      return 100.0 * static_cast<double>(kinds[static_cast<std::size_t>(k)]) /
             static_cast<double>(options.operands);
    };
    std::printf("  %-24s %12llu %11llu %8.1f", OperationNames[static_cast<std::size_t>(op)],
                static_cast<unsigned long long>(options.operands),
                static_cast<unsigned long long>(differences.load()), secondsSince(start));
    if (givesValue(operation)) {
      std::printf("   %8.2f%% %4.1f%% %7.1f%% %11.1f%%", share(Kind::Subnormal), share(Kind::Zero),
                  share(Kind::Infinite), share(Kind::NotANumber));
    }
    std::printf("\n");
    std::fflush(stdout);
    allDifferences += differences;
  }
  return allDifferences;
}

// The last place's unit at |x| (finite, nonzero), in quad precision.
__float128 unitInTheLastPlace(qv::SoftExtended x) {
  const int exponent = std::max(binaryExponent(x), 1 - qv::SoftExtended::Bias);
  return ldexpq(1, exponent - 63);
}

__float128 quadOf(qv::SoftExtended x) {
  return static_cast<__float128>(static_cast<long double>(x));
}

// |b|^x against powq and against the x87's formula, on bases over a wide
// range and exponents that put the result anywhere in the format's range.
void runPower(const Options& options) {
  struct Figures {
    std::uint64_t operands = 0;
    std::uint64_t correctlyRounded = 0;
    double worstAgainstQuad = 0;      // units in the last place
    double worstAgainstX87 = 0;       // units, over 2 + |x log2 b|
    double worstAgainstX87Units = 0;  // units
  };
  Figures total;
  std::mutex merging;
  const auto start = std::chrono::steady_clock::now();
  onAllThreads(options, 777, options.operands, [&](Random& random, std::uint64_t count) {
    Figures mine;
    for (std::uint64_t i = 0; i < count; ++i) {
      const int e = static_cast<int>(random.below(2000)) - 1000;
      const auto base = qv::SoftExtended(static_cast<double>(random.next() >> 11) * 0x1p-53 + 1) *
                        qv::SoftExtended(std::ldexp(1.0L, random.below(8) == 0 ? e * 16 : e / 10));
      const long double plainBase = static_cast<long double>(base);
      const long double log2Base = std::log2(plainBase);
      if (log2Base == 0) continue;
      const long double t =
          random.below(2) == 0
              ? static_cast<long double>(static_cast<std::int64_t>(random.below(32800)) - 16400) +
                    static_cast<long double>(random.next() >> 11) * 0x1p-53L
              : std::ldexp(1.0L, -static_cast<int>(random.below(70)));
      const qv::SoftExtended x = (random.below(2) == 0 ? t : -t) / log2Base;
      const qv::SoftExtended soft = magnitudePower(base, x);
      const qv::SoftExtended hard = static_cast<long double>(magnitudePower(
          qv::HardExtended(plainBase), qv::HardExtended(static_cast<long double>(x))));
      if (!isFinite(soft) || soft == 0 || !isFinite(hard) || hard == 0) continue;
      ++mine.operands;
      const __float128 exact = powq(quadOf(base), quadOf(x));
      const double againstQuad =
          static_cast<double>(fabsq(quadOf(soft) - exact) / unitInTheLastPlace(soft));
      // Correctly rounded: within half a unit (where the 113-bit power can
      // tell).
      if (againstQuad <= 0.5) ++mine.correctlyRounded;
      mine.worstAgainstQuad = std::max(mine.worstAgainstQuad, againstQuad);
      const double againstX87 =
          static_cast<double>(fabsq(quadOf(soft) - quadOf(hard)) / unitInTheLastPlace(soft));
      mine.worstAgainstX87Units = std::max(mine.worstAgainstX87Units, againstX87);
      const double logOfResult =
          std::fabs(static_cast<double>(static_cast<long double>(x) * log2Base));
      mine.worstAgainstX87 = std::max(mine.worstAgainstX87, againstX87 / (2 + logOfResult));
    }
    const std::lock_guard<std::mutex> lock(merging);
    total.operands += mine.operands;
    total.correctlyRounded += mine.correctlyRounded;
    total.worstAgainstQuad = std::max(total.worstAgainstQuad, mine.worstAgainstQuad);
    total.worstAgainstX87 = std::max(total.worstAgainstX87, mine.worstAgainstX87);
    total.worstAgainstX87Units = std::max(total.worstAgainstX87Units, mine.worstAgainstX87Units);
  });
  std::printf(
      "Power by logarithm, %llu finite nonzero results (%.1f s):\n"
      "  against a 113-bit power: at most %.3f units in the last place, %llu correctly rounded\n"
      "  against the x87's exp2(x log2|b|): at most %.0f units, %.3f times (2 + |x log2 b|)\n",
      static_cast<unsigned long long>(total.operands), secondsSince(start), total.worstAgainstQuad,
      static_cast<unsigned long long>(total.correctlyRounded), total.worstAgainstX87Units,
      total.worstAgainstX87);
}

// The conversions to and from the 128-bit binary format (arm64's long
// double), which this machine has as __float128, against libgcc's.
std::uint64_t runQuad(const Options& options) {
  using qv::SoftExtended;
  std::atomic<std::uint64_t> differences{0};
  std::mutex reporting;
  const auto start = std::chrono::steady_clock::now();
  onAllThreads(options, 555, options.operands, [&](Random& random, std::uint64_t count) {
    std::uint64_t found = 0;
    const auto report = [&](const char* what, std::uint64_t high, std::uint64_t low) {
      if (++found > 3) return;
      const std::lock_guard<std::mutex> lock(reporting);
      std::printf("    %s %016llx%016llx\n", what, static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    };
    for (std::uint64_t i = 0; i < count; ++i) {
      // To the wider format, exactly.
      const SoftExtended a = drawValue(random);
      const auto expected =
          std::bit_cast<SoftExtended::Quad>(static_cast<__float128>(static_cast<long double>(a)));
      const SoftExtended::Quad quad = a.toQuad();
      if (isNaN(a) ? !isnanq(std::bit_cast<__float128>(quad))
                   : quad.low != expected.low || quad.high != expected.high)
        report("to the 128-bit format:", quad.high, quad.low);
      // From it, rounded: exponents about 1, at this format's subnormals
      // and the wider one's, at the overflow, and any.
      const std::uint64_t sign = random.below(2) << 63;
      std::uint64_t field = 0;
      switch (random.below(6)) {
        case 0: field = 0; break;
        case 1: field = 0x7fff; break;
        case 2: field = random.below(140); break;
        case 3: field = 0x7ffe - random.below(4); break;
        case 4: field = 16383 - 70 + random.below(140); break;
        default: field = random.below(0x8000);
      }
      const std::uint64_t fraction = random.below(4) == 0 ? edgeSignificand(random) : random.next();
      const SoftExtended::Quad wide{
          random.below(4) == 0 ? fraction << random.below(64) : random.next(),
          sign | field << 48 | (fraction & 0xffffffffffff)};
      const auto plain = std::bit_cast<__float128>(wide);
      const SoftExtended fromWide = SoftExtended::fromQuad(wide);
      const SoftExtended hard = static_cast<long double>(plain);
      const bool same = isnanq(plain) ? isNaN(fromWide)
                                      : fromWide.signAndExponent() == hard.signAndExponent() &&
                                            fromWide.significand() == hard.significand();
      if (!same) report("from the 128-bit format:", wide.high, wide.low);
    }
    differences += found;
  });
  std::printf(
      "The 128-bit binary format (long double elsewhere), against libgcc's: %llu values "
      "each way, %llu differences (%.1f s)\n",
      static_cast<unsigned long long>(options.operands),
      static_cast<unsigned long long>(differences.load()), secondsSince(start));
  return differences;
}

// FNV-1a over the texts.
struct Digest {
  std::uint64_t value = 0xcbf29ce484222325;
  void add(std::string_view text) {
    for (const char c : text) value = (value ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    value = (value ^ 0xff) * 0x100000001b3;
  }
};

// The free format and the mask of values like the calculator's and of any
// extended value, and the reader on typed numbers of every form: one digest
// for the build's own Extended.
void runTexts(const Options& options) {
  Random random(options.seed);
  Digest digest;
  qv::MaskState mask;
  for (std::uint64_t i = 0; i < options.texts; ++i) {
    qv::Extended value;
    switch (i % 4) {
      case 0: value = qv::Extended(static_cast<double>(random.next() % 10000000000) / 100); break;
      case 1: value = qv::Extended(std::bit_cast<double>(random.next())); break;
      case 2: {
        const qv::SoftExtended any = drawValue(random);
        value = qv::Extended::fromBits(any.signAndExponent(), any.significand());
        break;
      }
      default:
        value = qv::Extended(static_cast<std::int64_t>(random.next() % 100000000)) /
                qv::Extended(static_cast<std::int64_t>(random.below(1200) + 1));
    }
    if (!isFinite(value)) continue;
    digest.add(qv::numberText(value, 0));
    qv::startMask(mask, "########.##-");
    digest.add(qv::maskedNumberText(mask, value, 0));
    char typed[64];
    std::snprintf(
        typed, sizeof typed, "%llu%sE%d",
        static_cast<unsigned long long>(random.next() % 1000000000000000000 >> random.below(60)),
        random.below(2) == 0 ? "" : ".5", static_cast<int>(random.below(613)) - 306);
    const qv::Extended read = qv::parseNumberText(typed);
    char bits[32];
    std::snprintf(bits, sizeof bits, "%04x%016llx", read.signAndExponent(),
                  static_cast<unsigned long long>(read.significand()));
    digest.add(bits);
  }
  std::printf("Texts and reader, %llu values, %s type: digest %016llx\n",
              static_cast<unsigned long long>(options.texts),
              qv::ExtendedIsSoftware ? "software" : "x87",
              static_cast<unsigned long long>(digest.value));
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  if (!qv::LongDoubleIsExtended) {
    std::fprintf(stderr, "long double is not the 80-bit format here: nothing to compare with\n");
    return 2;
  }
  if (options.texts != 0) {
    runTexts(options);
    return 0;
  }
  std::uint64_t differences = runOperations(options);
  if (options.only.empty() || options.only == "power") runPower(options);
  if (options.only.empty() || options.only == "quad") differences += runQuad(options);
  return differences == 0 ? 0 : 1;
}
