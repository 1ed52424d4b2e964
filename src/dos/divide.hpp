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
    // r < d. Shifted, r may need a 65th bit: `carry` holds it.
    const bool carry = (r >> 63) != 0;
    r = r << 1 | (n >> i & 1);
    // The true r is below 2d, so one subtraction brings it below d again,
    // and a carried-out r minus d fits 64 bits.
    if (carry || r >= d) {
      r -= d;
      q |= std::uint64_t{1} << i;
    }
  }
  return {q, r};
}

}  // namespace abceval::dos
