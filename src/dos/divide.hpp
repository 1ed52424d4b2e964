// Unsigned 64-bit division for a processor whose widest divide is 32 bits.
#pragma once

#include <cstdint>

namespace abceval::dos {

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// n / d and n % d, for d != 0: one bit of the quotient per step, high to low.
constexpr QuotientRemainder divide(std::uint64_t n, std::uint64_t d) {
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  for (int i = 63; i >= 0; --i) {
    // r < d, and r <= n >> (i + 1): the bits of n taken so far, less what
    // was subtracted. So r has at most 63 - i bits and the shift keeps them.
    r = r << 1 | (n >> i & 1);
    // r < 2d now: one subtraction brings it below d again.
    if (r >= d) {
      r -= d;
      q |= std::uint64_t{1} << i;
    }
  }
  return {q, r};
}

}  // namespace abceval::dos
