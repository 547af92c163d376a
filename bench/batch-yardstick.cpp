// The yardstick of the batch bench: the least work that writes the very CSV
// records of `quorvandelite batch --schedule` (and, with --totals, of
// `quorvandelite batch`) for ordinary loans, to measure the program against
// what the machine allows. It shares no code with the program (the bench
// scripts build it alone, from this file): balances and sums in whole cents
// as integers, one extended-precision product a month, the digits from a
// table of digit pairs, the output in large writes; for the totals, four
// loans stepped side by side, since each month waits for the one before.
//
// Its domain; it refuses anything outside it (a message, exit status 2), so
// that it never writes a record that differs quietly:
// - an optional first line "amount,rate,months", then one loan a line as
//   "amount,rate,months": a whole amount of 1 to 99999999, a rate of digits
//   with an optional point and at most 18 digits in all (above 0), and 1 to
//   32767 months; no blanks, quotes, payments, comments or blank lines;
// - every shown value of a row a whole number of cents below 10^10, never
//   negative; every figure of a totals record 0 or from 10^-12 to below
//   10^15.
// About one loan in nine has a payment whose 100-fold is a unit in the last
// place off a whole number; those loans take the month's rule in extended
// precision with its stores, as the program does, and their figures are
// written only where they are within 2^-10 of a whole number of cents.
// Usage: batch-yardstick [--totals] LOANS.csv > records.csv
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Extended = long double;
static_assert(sizeof(Extended) >= 10, "needs the 80-bit extended format of x86");

constexpr std::size_t OutputSize = 1 << 20;
constexpr std::size_t LongestRow = 128;
constexpr int MostMonths = 32767;
constexpr std::int64_t CentsLimit = 10000000000;      // 10^10: the mask's eight integer digits
constexpr double WholeLimit = 2251799813685248.0;     // 2^51
constexpr double RoundingShift = 6755399441055744.0;  // 1.5 * 2^52

[[noreturn]] void refuse(std::int64_t line, const char* why) {
  std::fprintf(stderr, "batch-yardstick: line %lld: %s (outside the yardstick's domain)\n",
               static_cast<long long>(line), why);
  std::exit(2);
}

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

struct DigitPairs {
  char pair[200];
  constexpr DigitPairs() : pair() {
    for (int i = 0; i < 100; ++i) {
      pair[2 * i] = static_cast<char>('0' + i / 10);
      pair[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs Pairs;

int digitCount(std::uint64_t n) {
  int count = 1;
  for (std::uint64_t limit = 10; n >= limit && count < 19; limit *= 10) ++count;
  return count;
}

// n's decimal digits, written backwards from `end` by pairs.
void writeDigits(char* end, std::uint64_t n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, Pairs.pair + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    std::memcpy(end - 2, Pairs.pair + 2 * n, 2);
  } else {
    end[-1] = static_cast<char>('0' + n);
  }
}

// "D.CC" of whole cents below 10^10: the dollars without leading zeros ("0"
// for none), the point and two digits. The dollars are below 10^8: their
// count takes at most four comparisons, and they are written as up to four
// pairs, from the last. The byte before `at` is the field's comma.
char* writeCents(char* at, std::uint64_t cents) {
  const auto dollars = static_cast<std::uint32_t>(cents / 100);
  const auto rest = static_cast<std::uint32_t>(cents - std::uint64_t{dollars} * 100);
  const int digits =
      dollars < 10000
          ? (dollars < 100 ? (dollars < 10 ? 1 : 2) : (dollars < 1000 ? 3 : 4))
          : (dollars < 1000000 ? (dollars < 100000 ? 5 : 6) : (dollars < 10000000 ? 7 : 8));
  char* const point = at + digits;
  const std::uint32_t high = dollars / 10000;
  const std::uint32_t low = dollars - high * 10000;
  // Whole pairs, then a lone first digit where the count is odd.
  switch ((digits + 1) / 2) {
    case 4: std::memcpy(point - 8, Pairs.pair + 2 * (high / 100), 2); [[fallthrough]];
    case 3: std::memcpy(point - 6, Pairs.pair + 2 * (high % 100), 2); [[fallthrough]];
    case 2: std::memcpy(point - 4, Pairs.pair + 2 * (low / 100), 2); [[fallthrough]];
    default: std::memcpy(point - 2, Pairs.pair + 2 * (low % 100), 2);
  }
  // With an odd count the first pair's zero went over the comma.
  if (digits % 2 != 0) at[-1] = ',';
  *point = '.';
  std::memcpy(point + 1, Pairs.pair + 2 * rest, 2);
  return point + 3;
}

class Output {
 public:
  Output() : buffer_(static_cast<char*>(std::malloc(OutputSize))), at_(buffer_) {
    if (buffer_ == nullptr) fail("batch-yardstick: memory");
  }
  // Room for a row.
  char* room() {
    if (static_cast<std::size_t>(at_ - buffer_) > OutputSize - LongestRow) flush();
    return at_;
  }
  void commit(char* end) { at_ = end; }
  void flush() {
    for (const char* from = buffer_; from < at_;) {
      const ssize_t written = ::write(1, from, static_cast<std::size_t>(at_ - from));
      if (written < 0) fail("batch-yardstick: write");
      from += written;
    }
    at_ = buffer_;
  }

 private:
  char* buffer_;
  char* at_;
};

// "N," for every month, eight bytes apiece.
struct MonthTexts {
  char text[MostMonths + 1][8];
  unsigned char size[MostMonths + 1];
  MonthTexts() {
    for (int m = 1; m <= MostMonths; ++m) {
      const int digits = digitCount(static_cast<std::uint64_t>(m));
      writeDigits(text[m] + digits, static_cast<std::uint64_t>(m));
      text[m][digits] = ',';
      size[m] = static_cast<unsigned char>(digits + 1);
    }
  }
};

struct Loan {
  double principal = 0;
  double annualRate = 0;
  double monthlyRate = 0;
  int months = 0;
};

// Whole digits from `at` up to `stop`; false when there are none or a
// character is not a digit.
bool readWhole(const char*& at, const char* end, char stop, std::uint64_t& value, int& digits) {
  value = 0;
  digits = 0;
  for (; at < end && *at != stop; ++at) {
    if (*at < '0' || *at > '9' || digits == 18) return false;
    value = value * 10 + static_cast<std::uint64_t>(*at - '0');
    ++digits;
  }
  return digits > 0;
}

// The loan of one line, entered as the program enters it: the rate read to
// extended precision (digits / 10^k is correctly rounded, as the program's
// decimal reading is) and stored, the monthly rate its 1200th, stored.
Loan readLoan(const char* at, const char* end, std::int64_t line) {
  std::uint64_t amount = 0, rateDigits = 0, fraction = 0, months = 0;
  int amountDigits = 0, integerDigits = 0, fractionDigits = 0, monthDigits = 0;
  if (!readWhole(at, end, ',', amount, amountDigits) || at == end || amount < 1 ||
      amount > 99999999)
    refuse(line, "the amount is not a whole number from 1 to 99999999");
  ++at;
  const char* rateEnd =
      static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at)));
  if (rateEnd == nullptr) refuse(line, "there is no months field");
  const char* point =
      static_cast<const char*>(std::memchr(at, '.', static_cast<std::size_t>(rateEnd - at)));
  const char* integerEnd = point != nullptr ? point : rateEnd;
  if (integerEnd > at && !readWhole(at, integerEnd, '\0', rateDigits, integerDigits))
    refuse(line, "the rate is not digits with an optional point");
  at = integerEnd;
  if (point != nullptr) {
    ++at;
    if (at < rateEnd && !readWhole(at, rateEnd, '\0', fraction, fractionDigits))
      refuse(line, "the rate is not digits with an optional point");
  }
  if (integerDigits + fractionDigits == 0 || integerDigits + fractionDigits > 18)
    refuse(line, "the rate has no digits or more than 18");
  Extended scale = 1;
  for (int i = 0; i < fractionDigits; ++i) {
    rateDigits *= 10;
    scale *= 10;
  }
  rateDigits += fraction;
  if (rateDigits == 0) refuse(line, "the rate is 0");
  at = rateEnd + 1;
  if (!readWhole(at, end, '\0', months, monthDigits) || months < 1 ||
      months > static_cast<std::uint64_t>(MostMonths))
    refuse(line, "the months are not a whole number from 1 to 32767");

  Loan loan;
  loan.principal = static_cast<double>(amount);
  loan.annualRate = static_cast<double>(static_cast<Extended>(rateDigits) / scale);
  loan.monthlyRate = static_cast<double>(static_cast<Extended>(loan.annualRate) / 1200);
  loan.months = static_cast<int>(months);
  return loan;
}

// The payment in cents, as the program computes it: the growth factor by
// squaring from the exponent's highest bit, the payment from it, up to the
// next whole cent unless the excess is below 0.01 cent, in dollars, and
// back in cents. Each store rounds to a 64-bit float.
double paymentCents(const Loan& loan, std::int64_t line) {
  const Extended base = 1 + static_cast<Extended>(loan.monthlyRate);
  const auto exponent = static_cast<unsigned>(loan.months);
  int bit = 31;
  while (((exponent >> bit) & 1u) == 0) --bit;
  Extended power = base;
  for (--bit; bit >= 0; --bit) {
    power = power * power;
    if ((exponent >> bit) & 1u) power = power * base;
  }
  const double growth = static_cast<double>(power);
  const Extended divisor = static_cast<Extended>(growth) - 1;
  const Extended product = static_cast<Extended>(loan.monthlyRate) * loan.principal * growth;
  double payment = static_cast<double>(product / divisor);
  payment = static_cast<double>(std::floor(static_cast<Extended>(100) * payment + 0.99));
  payment = static_cast<double>(static_cast<Extended>(payment) / 100);
  const double cents = static_cast<double>(static_cast<Extended>(100) * payment);
  if (!std::isfinite(growth) || !std::isfinite(cents) || !(cents > 0) || !(cents < 1e15))
    refuse(line, "the payment is not a finite amount below 10^13 dollars");
  return cents;
}

// The row's prefix "line," for a loan.
struct LinePrefix {
  char text[24];
  std::size_t size;
  explicit LinePrefix(std::int64_t line) {
    const int digits = digitCount(static_cast<std::uint64_t>(line));
    writeDigits(text + digits, static_cast<std::uint64_t>(line));
    text[digits] = ',';
    size = static_cast<std::size_t>(digits) + 1;
  }
};

// Where a schedule row is written: the loan's prefix and the month texts.
struct RowStart {
  const LinePrefix& prefix;
  const MonthTexts& months;
  char* write(char* at, int month) const {
    std::memcpy(at, prefix.text, sizeof prefix.text);
    at += prefix.size;
    std::memcpy(at, months.text[month], 8);
    return at + months.size[month];
  }
};

char* writeRowEnd(char* at) {
  std::memcpy(at, ",\n", 2);
  return at + 2;
}

// A loan's values after its last month, in cents: what the totals need.
struct LoanEnd {
  double payment = 0;
  double totalPaid = 0;
  double interestToDate = 0;
};

// A loan whose payment is whole cents: every value stays whole cents, and
// 64-bit integers hold them exactly.
struct WholeCents {
  std::int64_t balance = 0;
  std::int64_t payment = 0;
  std::int64_t totalPaid = 0;
  std::int64_t interestToDate = 0;
  double rate = 0;

  WholeCents() = default;
  WholeCents(const Loan& loan, std::int64_t paymentCents)
      : balance(static_cast<std::int64_t>(loan.principal) * 100),
        payment(paymentCents),
        rate(loan.monthlyRate) {}

  // The month: the interest is the product rounded to a 64-bit float and
  // then to the nearest whole cent, halves up. Returns the interest.
  std::int64_t step(bool lastMonth, std::int64_t line) {
    const double product = static_cast<double>(static_cast<Extended>(balance) * rate);
    if (!(product < WholeLimit)) refuse(line, "a month's interest reaches 2^51 cents");
    // The nearest whole number, halves to even, by adding and taking away
    // 1.5 * 2^52 (no library call); a half rounded down goes up.
    const double nearest = (product + RoundingShift) - RoundingShift;
    const auto interest = static_cast<std::int64_t>(nearest) + (product - nearest == 0.5 ? 1 : 0);
    if (lastMonth) payment = interest + balance;
    totalPaid += payment;
    balance = balance - payment + interest;
    if (balance < 0) {
      payment += balance;
      totalPaid += balance;
      balance = 0;
    }
    interestToDate += interest;
    if (balance >= CentsLimit || interest >= CentsLimit || interestToDate >= CentsLimit)
      refuse(line, "a shown value reaches 10^8 dollars");
    return interest;
  }

  LoanEnd end() const {
    return {static_cast<double>(payment), static_cast<double>(totalPaid),
            static_cast<double>(interestToDate)};
  }
};

void writeWholeCentsRows(Output& out, const Loan& loan, std::int64_t payment, const RowStart& row,
                         std::int64_t line) {
  WholeCents cents(loan, payment);
  for (int month = 1; month <= loan.months; ++month) {
    const std::int64_t interest = cents.step(month == loan.months, line);
    char* at = row.write(out.room(), month);
    at = writeCents(at, static_cast<std::uint64_t>(cents.balance));
    *at++ = ',';
    at = writeCents(at, static_cast<std::uint64_t>(interest));
    *at++ = ',';
    at = writeCents(at, static_cast<std::uint64_t>(cents.interestToDate));
    out.commit(writeRowEnd(at));
    if (cents.balance == 0) return;
  }
}

// Up to four loans of whole cents to their end side by side: each month is
// a chain of dependent steps, and four chains keep the core busy.
constexpr int SideBySide = 4;

struct PendingLoan {
  Loan loan;
  std::int64_t line = 0;
  double paymentCents = 0;
  LoanEnd end;
};

void wholeCentsTogether(PendingLoan* const* loans, int count) {
  WholeCents cents[SideBySide];
  bool going[SideBySide] = {};
  for (int k = 0; k < count; ++k) {
    cents[k] = WholeCents(loans[k]->loan, static_cast<std::int64_t>(loans[k]->paymentCents));
    going[k] = true;
  }
  for (int month = 1;; ++month) {
    bool any = false;
    for (int k = 0; k < SideBySide; ++k) {
      if (!going[k]) continue;
      const Loan& loan = loans[k]->loan;
      cents[k].step(month == loan.months, loans[k]->line);
      going[k] = cents[k].balance != 0 && month < loan.months;
      any = true;
    }
    if (!any) break;
  }
  for (int k = 0; k < count; ++k) loans[k]->end = cents[k].end();
}

// The cents of a shown value (cents / 100 stored) as the mask's shortcut
// reads them. A last month can leave a balance of a few billionths of a
// cent, which the mask's general rule rounds to "0.00"; anything else the
// shortcut would leave to that rule is refused.
std::uint64_t shownCents(double cents, std::int64_t line) {
  const double shown = static_cast<double>(static_cast<Extended>(cents) / 100);
  const double scaled = std::fabs(shown) * 100;
  const double nearest = std::nearbyint(scaled);
  if (shown > 0 && scaled < 0.25) return 0;
  if (!(scaled < 1e10) || !(std::fabs(scaled - nearest) <= 0x1p-10) || shown < 0 ||
      (nearest == 0 && shown != 0))
    refuse(line, "a shown value is not within 2^-10 of whole cents below 10^10");
  return static_cast<std::uint64_t>(nearest);
}

// A loan whose payment is not whole cents: the month's rule in extended
// precision, every value stored to a 64-bit float.
template <bool Rows>
LoanEnd generalLoan(Output& out, const Loan& loan, double payment, const RowStart& row,
                    std::int64_t line) {
  double balance = static_cast<double>(static_cast<Extended>(100) * loan.principal);
  double interestToDate = 0;
  double totalPaid = 0;
  const double rate = loan.monthlyRate;
  for (int month = 1; month <= loan.months; ++month) {
    double interest = static_cast<double>(static_cast<Extended>(balance) * rate);
    interest = static_cast<double>(std::floor(static_cast<Extended>(0.5) + interest));
    if (month == loan.months)
      payment = static_cast<double>(static_cast<Extended>(interest) + balance);
    totalPaid = static_cast<double>(static_cast<Extended>(payment) + totalPaid);
    balance = static_cast<double>(static_cast<Extended>(balance) - payment + interest);
    interestToDate = static_cast<double>(static_cast<Extended>(interest) + interestToDate);
    if (balance < 0) {
      payment = static_cast<double>(static_cast<Extended>(balance) + payment);
      totalPaid = static_cast<double>(static_cast<Extended>(balance) + totalPaid);
      balance = 0;
    }
    if constexpr (Rows) {
      char* at = row.write(out.room(), month);
      at = writeCents(at, shownCents(balance, line));
      *at++ = ',';
      at = writeCents(at, shownCents(interest, line));
      *at++ = ',';
      at = writeCents(at, shownCents(interestToDate, line));
      out.commit(writeRowEnd(at));
    } else {
      shownCents(balance, line);
      shownCents(interest, line);
      shownCents(interestToDate, line);
    }
    if (balance == 0) break;
  }
  return {payment, totalPaid, interestToDate};
}

// 10^0 to 10^27, each exact in the extended format.
constexpr auto ExactPowersOfTen = [] {
  struct Powers {
    Extended power[28];
  } powers{};
  Extended power = 1;
  for (Extended& p : powers.power) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr Extended Log10Of2 = 0.301029995663981195213738894724493027L;

// The free format's text of 0 or a value from 10^-12 to below 10^15 (the
// plain form, without its blanks): a whole number's digits; otherwise the
// value scaled by a power of ten to 16 digits before the point and rounded
// to a whole number (halves to even), laid out by the power with the zeros
// at the end of the fraction dropped, in the exponent form when the point
// would stand more than 16 places before the digits' end.
char* writeFree(char* at, Extended value, std::int64_t line) {
  if (value == 0) {
    *at = '0';
    return at + 1;
  }
  if (!(value >= 1e-12L && value < 1e15L))
    refuse(line, "a total is not from 10^-12 to below 10^15");
  if (value >= 1 && std::floor(value) == value) {
    const auto whole = static_cast<std::uint64_t>(value);
    const int digits = digitCount(whole);
    writeDigits(at + digits, whole);
    return at + digits;
  }
  const int k0 = static_cast<int>(std::lround(static_cast<Extended>(std::ilogb(value)) * Log10Of2));
  int n = 15 - k0;
  Extended y = value * ExactPowersOfTen.power[n];
  if (y > 1e16L) {
    y = y / 10;
    --n;
  } else if (y < 1e15L) {
    y = y * 10;
    ++n;
  }
  const auto digitsValue = static_cast<std::uint64_t>(std::llrint(y));
  char digits[20];
  const int count = digitCount(digitsValue);
  writeDigits(digits + count, digitsValue);
  char* const start = at;
  if (n <= 0 || n > 16) {
    // d.ddd...E-xx (n > 0 here: the value is below 10^15).
    *at++ = digits[0];
    *at++ = '.';
    std::memcpy(at, digits + 1, static_cast<std::size_t>(count - 1));
    at += count - 1;
    while (at[-1] == '0') --at;
    if (at[-1] == '.') --at;
    const int power = count - 1 - n;
    if (power >= 0) refuse(line, "a total would take a positive exponent");
    std::memcpy(at, "E-", 2);
    at[2] = static_cast<char>('0' + -power / 100);
    at[3] = static_cast<char>('0' + -power / 10 % 10);
    at[4] = static_cast<char>('0' + -power % 10);
    return at + 5;
  }
  if (count > n) {
    std::memcpy(at, digits, static_cast<std::size_t>(count - n));
    at += count - n;
    *at++ = '.';
    std::memcpy(at, digits + count - n, static_cast<std::size_t>(n));
    at += n;
  } else {
    *at++ = '.';
    std::memset(at, '0', static_cast<std::size_t>(n - count));
    at += n - count;
    std::memcpy(at, digits, static_cast<std::size_t>(count));
    at += count;
  }
  while (at > start && at[-1] == '0') --at;
  if (at > start && at[-1] == '.') --at;
  return at;
}

// The totals record of a loan: the loan as entered, the payment, the last
// payment, the total of the payments and the interest.
void writeTotals(Output& out, const Loan& loan, double paymentCents, const LinePrefix& prefix,
                 const LoanEnd& end, std::int64_t line) {
  char* at = out.room();
  std::memcpy(at, prefix.text, sizeof prefix.text);
  at += prefix.size;
  at = writeFree(at, loan.principal, line);
  *at++ = ',';
  at = writeFree(at, loan.annualRate, line);
  *at++ = ',';
  const int monthDigits = digitCount(static_cast<std::uint64_t>(loan.months));
  writeDigits(at + monthDigits, static_cast<std::uint64_t>(loan.months));
  at += monthDigits;
  *at++ = ',';
  at = writeFree(at, static_cast<double>(static_cast<Extended>(paymentCents) / 100), line);
  *at++ = ',';
  at = writeFree(at, static_cast<Extended>(end.payment) / 100, line);
  *at++ = ',';
  at = writeFree(at, static_cast<Extended>(end.totalPaid) / 100, line);
  *at++ = ',';
  at = writeFree(at, static_cast<double>(static_cast<Extended>(end.interestToDate) / 100), line);
  out.commit(writeRowEnd(at));
}

char* readAll(const char* name, std::size_t& size) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) fail(name);
  std::size_t capacity = 1 << 20;
  char* data = static_cast<char*>(std::malloc(capacity));
  size = 0;
  for (;;) {
    if (data == nullptr) fail("batch-yardstick: memory");
    const ssize_t got = ::read(fd, data + size, capacity - size);
    if (got < 0) fail(name);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (size == capacity) data = static_cast<char*>(std::realloc(data, capacity *= 2));
  }
  ::close(fd);
  return data;
}

// The totals of a group of loans, in their order: those of whole cents side
// by side, the others alone.
void writeTotalsGroup(Output& out, PendingLoan* group, int count, const MonthTexts& months) {
  PendingLoan* whole[SideBySide];
  int wholeCount = 0;
  for (int i = 0; i < count; ++i) {
    PendingLoan& pending = group[i];
    if (pending.paymentCents == std::nearbyint(pending.paymentCents)) {
      whole[wholeCount++] = &pending;
    } else {
      const LinePrefix prefix(pending.line);
      pending.end = generalLoan<false>(out, pending.loan, pending.paymentCents,
                                       RowStart{prefix, months}, pending.line);
    }
  }
  if (wholeCount > 0) wholeCentsTogether(whole, wholeCount);
  for (int i = 0; i < count; ++i) {
    const PendingLoan& pending = group[i];
    writeTotals(out, pending.loan, pending.paymentCents, LinePrefix(pending.line), pending.end,
                pending.line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool totals = argc == 3 && std::strcmp(argv[1], "--totals") == 0;
  if (argc != 2 && !totals) {
    std::fprintf(stderr, "usage: batch-yardstick [--totals] LOANS.csv > records.csv\n");
    return 2;
  }
  std::size_t size = 0;
  const char* const data = readAll(argv[argc - 1], size);
  const char* const end = data + size;
  static MonthTexts months;
  Output out;
  const std::string_view header =
      totals ? "line,amount,rate,months,payment,last_payment,total_payments,total_interest,error\n"
             : "line,month,balance,interest,interest_to_date,error\n";
  char* const headerAt = out.room();
  std::memcpy(headerAt, header.data(), header.size());
  out.commit(headerAt + header.size());

  PendingLoan group[SideBySide];
  int grouped = 0;
  std::int64_t line = 0;
  for (const char* at = data; at < end;) {
    const char* lineEnd =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (lineEnd == nullptr) lineEnd = end;
    ++line;
    const std::string_view text(at, static_cast<std::size_t>(lineEnd - at));
    at = lineEnd + 1;
    if (line == 1 && text == "amount,rate,months") continue;
    const Loan loan = readLoan(text.data(), lineEnd, line);
    const double payment = paymentCents(loan, line);
    if (totals) {
      group[grouped++] = {loan, line, payment, {}};
      if (grouped == SideBySide) {
        writeTotalsGroup(out, group, grouped, months);
        grouped = 0;
      }
      continue;
    }
    const LinePrefix prefix(line);
    const RowStart row{prefix, months};
    if (payment == std::nearbyint(payment)) {
      writeWholeCentsRows(out, loan, static_cast<std::int64_t>(payment), row, line);
    } else {
      generalLoan<true>(out, loan, payment, row, line);
    }
  }
  if (grouped > 0) writeTotalsGroup(out, group, grouped, months);
  out.flush();
  return 0;
}
