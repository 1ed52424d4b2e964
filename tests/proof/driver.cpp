// The functions the proofs read, compiled and run on inputs, one a line of
// standard input, each answered by a line of standard output:
//   round_shift V DROP STICKY | round_to_single NEGATIVE M E STICKY
//   | round_to_double S | decimal_digits N | root_by_newton N | root_by_bits N
//   | scaled D | rounded_root D | radicand A B C | evaluate A B C
// (a root answered as floor * 2 + sticky; the scaling as n * 256 +
// dropped * 128 + k + 64; evaluate as t1 + t2 * 2^32 + t * 2^64)
// A proof's counterexample is run through the compiled faulty code so, and
// the builds that clang does not make (GCC's) are held to the same
// property on the points where each function's result changes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/evaluate.hpp"
#include "core/fixed.hpp"

extern "C" std::uint64_t proved_round_shift(std::uint64_t v, int drop, bool sticky);
extern "C" std::uint32_t proved_round_to_single(bool negative, std::uint64_t magnitude, int exponent, bool sticky);
extern "C" std::uint64_t proved_scaled(std::uint64_t d);

namespace {

// The program's digit writer, and each of its forms this build has, by name.
using Writer = std::size_t (*)(std::uint32_t, char*);

Writer digits_writer(const char* name) {
  if (std::strcmp(name, "decimal_digits") == 0) return abceval::decimal_digits;
  if (std::strcmp(name, "decimal_digits_by_pairs") == 0) return abceval::decimal_digits_by_pairs;
#if defined(ABCEVAL_BY_WORDS)
  if (std::strcmp(name, "decimal_digits_by_words") == 0) return abceval::decimal_digits_by_words;
#endif
  return nullptr;
}

// A whole number below 2^128 in decimal.
void print_wide(unsigned __int128 v) {
  char digits[40];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  while (n != 0) std::putchar(digits[--n]);
  std::putchar('\n');
}

}  // namespace

int main() {
  char name[32];
  unsigned long long a = 0, b = 0;
  long long e = 0;
  int x = 0, y = 0;
  for (;;) {
    if (std::scanf("%31s", name) != 1) return 0;
    if (std::strcmp(name, "round_shift") == 0 && std::scanf("%llu %d %d", &a, &x, &y) == 3) {
      std::printf("%llu\n", static_cast<unsigned long long>(proved_round_shift(a, x, y != 0)));
    } else if (std::strcmp(name, "round_to_single") == 0 && std::scanf("%d %llu %lld %d", &x, &a, &e, &y) == 4) {
      std::printf("%lu\n", static_cast<unsigned long>(proved_round_to_single(x != 0, a, static_cast<int>(e), y != 0)));
    } else if (std::strcmp(name, "round_to_double") == 0 && std::scanf("%llu", &a) == 1) {
      std::printf("%llu\n", static_cast<unsigned long long>(abceval::round_to_double(a)));
    } else if (std::strcmp(name, "scaled") == 0 && std::scanf("%llu", &a) == 1) {
      std::printf("%llu\n", static_cast<unsigned long long>(proved_scaled(a)));
    } else if (std::strcmp(name, "rounded_root") == 0 && std::scanf("%llu", &a) == 1) {
      std::printf("%lu\n", static_cast<unsigned long>(abceval::rounded_root(a).bits));
    } else if (std::strcmp(name, "radicand") == 0 && std::scanf("%d %d %lld", &x, &y, &e) == 3) {
      std::printf("%llu\n", static_cast<unsigned long long>(abceval::radicand(
                                 static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(e))));
    } else if (std::strcmp(name, "evaluate") == 0 && std::scanf("%d %d %lld", &x, &y, &e) == 3) {
      const abceval::Results r =
          abceval::evaluate(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(e));
      print_wide(r.t1.bits | static_cast<unsigned __int128>(r.t2.bits) << 32 |
                 static_cast<unsigned __int128>(r.t.bits) << 64);
    } else if (std::strcmp(name, "root_by_newton") == 0 && std::scanf("%llu", &a) == 1) {
      const abceval::Root r = abceval::root_by_newton(a);
      std::printf("%llu\n", static_cast<unsigned long long>(r.floor << 1 | (r.sticky == abceval::Sticky::set)));
    } else if (std::strcmp(name, "root_by_bits") == 0 && std::scanf("%llu", &a) == 1) {
      const abceval::Root r = abceval::root_by_bits(a);
      std::printf("%llu\n", static_cast<unsigned long long>(r.floor << 1 | (r.sticky == abceval::Sticky::set)));
    } else if (const auto writer = digits_writer(name); writer != nullptr && std::scanf("%llu", &b) == 1) {
      // Room on both sides: a count too small writes digits before its start.
      char room[48];
      std::printf("%zu\n", writer(static_cast<std::uint32_t>(b), room + 16));
    } else {
      return 2;
    }
    std::fflush(stdout);
  }
}
