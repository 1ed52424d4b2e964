// What the exact arithmetic itself costs: the batch's own reading (its
// ByteSource, scan_triple and scan_number) and its own row writer
// (row_text), with each triple computed in the hardware's float instead of
// by evaluate, as bench/float_floor.c computes it (bench/float_results.h):
// its rows are the batch's. Reads standard input, writes standard output;
// stops at the first word that is no number.
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "cli/batch.hpp"
#include "float_results.h"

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
    float results[3];
    float_results(v[0], v[1], v[2], results);
    const auto [t1, t2, t] = results;
    const abceval::Results r{
        {std::bit_cast<std::uint32_t>(t1)}, {std::bit_cast<std::uint32_t>(t2)}, {std::bit_cast<std::uint32_t>(t)}};
    if (sizeof output - used < abceval::row_room) flush();
    used += abceval::row_text(v, r, abceval::Decimals::six, "\t", "\n", output + used).size();
  }
  flush();
  return 0;
}
