// What the exact arithmetic itself costs: the batch's own reading (its
// ByteSource, scan_triple and scan_number) and its own row writer
// (row_text), with each triple computed in the hardware's float instead of
// by evaluate: the radicand in 64-bit integers rounded to double, its root
// by the processor's sqrt rounded to float, t in double rounded to float.
// Its rows are the batch's on ordinary inputs, not on every input (its root
// is rounded twice). Reads standard input, writes standard output; stops at
// the first word that is no number.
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
    const auto t1i = static_cast<std::int16_t>((b + c) * a + (c + a) * b + (b + a) * c);
    const auto a2 = static_cast<std::uint64_t>(a * a), b2 = static_cast<std::uint64_t>(b * b),
               c2 = static_cast<std::uint64_t>(c * c);
    const auto d = static_cast<double>(a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2);
    const auto t1 = static_cast<float>(t1i);
    const auto t2 = static_cast<float>(std::sqrt(d));
    const auto t = static_cast<float>(static_cast<double>(t1) - static_cast<double>(t2));
    const abceval::Results r{
        {std::bit_cast<std::uint32_t>(t1)}, {std::bit_cast<std::uint32_t>(t2)}, {std::bit_cast<std::uint32_t>(t)}};
    if (sizeof output - used < abceval::row_room) flush();
    used += abceval::row_text(v, r, abceval::Decimals::six, "\t", "\n", output + used).size();
  }
  flush();
  return 0;
}
