// What the exact arithmetic itself costs: the batch's own reading (its
// ByteSource, scan_triple and scan_number) and its own row writer
// (row_text), with each triple computed in the hardware's float instead of
// by evaluate: the radicand in 64-bit integers rounded to double, its root
// by the processor's sqrt rounded to float once, as bench/float_floor.c
// rounds it, and t by float subtraction: its rows are the batch's. Reads
// standard input, writes standard output; stops at the first word that is
// no number.
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cli/batch.hpp"

namespace {

unsigned char input[1 << 16];
char output[1 << 16];
std::size_t used = 0;

abceval::Read refill(void*, const unsigned char*& first, const unsigned char*& last, int& error) {
  for (;;) {
    const ssize_t n = read(0, input, sizeof input);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return abceval::Read::error;
    }
    if (n == 0) return abceval::Read::end;
    first = input;
    last = input + n;
    return abceval::Read::bytes;
  }
}

void flush() {
  for (std::size_t done = 0; done < used;) {
    const ssize_t n = write(1, output + done, used - done);
    if (n <= 0) std::exit(2);
    done += static_cast<std::size_t>(n);
  }
  used = 0;
}

// sqrt(d) rounded to float once: the double sqrt gives, rounded again,
// unless it lies on the midpoint of two floats (its 29 bits below a float's
// last one exactly 1 and 28 zeros); there the sign of r * r - d, exact
// from fma, tells which side the root lies on.
float root(double d) {
  double r = std::sqrt(d);
  auto u = std::bit_cast<std::uint64_t>(r);
  if ((u & 0x1FFFFFFF) == 0x10000000) {
    const double e = std::fma(r, r, -d);
    if (e != 0) r = std::bit_cast<double>(e < 0 ? u + 0x10000000 : u - 0x10000000);
  }
  return static_cast<float>(r);
}

}  // namespace

int main() {
  abceval::ByteSource in(refill, nullptr);
  abceval::Lines lines = 0;
  abceval::Taken taken;
  for (;;) {
    std::int16_t v[3] = {};
    abceval::Lines at[3] = {};
    int read = 0;
#if defined(ABCEVAL_BY_WORDS)
    if (abceval::scan_triple(in, lines, v, at)) read = 3;
#endif
    for (; read != 3; ++read) {
      const abceval::Scan scan = abceval::scan_number(in, lines, &taken);
      if (scan.found != abceval::Found::number) break;
      v[read] = scan.value;
    }
    if (read != 3) break;
    const int a = v[0], b = v[1], c = v[2];
    // In unsigned arithmetic, which wraps; its low 16 bits are the sum's.
    const std::uint32_t ua = static_cast<std::uint16_t>(a), ub = static_cast<std::uint16_t>(b),
                        uc = static_cast<std::uint16_t>(c);
    const auto t1i = static_cast<std::int16_t>(static_cast<std::uint16_t>((ub + uc) * ua + (uc + ua) * ub + (ub + ua) * uc));
    const auto a2 = static_cast<std::uint64_t>(a * a), b2 = static_cast<std::uint64_t>(b * b),
               c2 = static_cast<std::uint64_t>(c * c);
    const auto d = static_cast<double>(a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2);
    const auto t1 = static_cast<float>(t1i);
    const auto t2 = root(d);
    const float t = t1 - t2;
    const abceval::Results r{
        {std::bit_cast<std::uint32_t>(t1)}, {std::bit_cast<std::uint32_t>(t2)}, {std::bit_cast<std::uint32_t>(t)}};
    if (sizeof output - used < abceval::row_room) flush();
    used += abceval::row_text(v, r, abceval::Decimals::six, "\t", "\n", output + used).size();
  }
  flush();
  return 0;
}
