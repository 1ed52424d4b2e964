// A single-precision value (IEEE 754 binary32) as its bit pattern. The
// program makes and prints these in integer arithmetic alone: no
// floating-point unit, mode, width or contraction takes part in a result,
// and a machine without a coprocessor runs it as it is.
#pragma once

#include <bit>
#include <cstdint>

#include "core/expect.hpp"

#include "core/round_shift.hpp"

namespace abceval {

struct Single {
  std::uint32_t bits;  // the sign, 8 bits of biased exponent, 23 of fraction

  friend constexpr bool operator==(Single, Single) = default;
};

enum class Sign : bool { positive, negative };

// The single nearest to ±(magnitude + f) * 2^exponent, ties to even, with
// 0 <= f < 1 and f > 0 exactly when the sticky bit is set. A set sticky bit
// needs more than 24 bits of magnitude; the result is zero or normal. Zero
// is +0 whatever the sign.
ABCEVAL_ONE_COPY inline Single round_to_single(Sign sign, std::uint64_t magnitude, int exponent, Sticky sticky) {
  if (magnitude == 0) return {0};
  const auto width = static_cast<int>(std::bit_width(magnitude));
  ABCEVAL_EXPECT(sticky == Sticky::clear || width > 24);
  std::uint64_t q = 0;
  if (width > 24) {
    q = round_shift(magnitude, width - 24, sticky);
    exponent += width - 24;
  } else {
    q = magnitude << (24 - width);
    exponent -= 24 - width;
  }
  // 2^23 <= q <= 2^24, value = q * 2^exponent
  if (q == std::uint64_t{1} << 24) {
    q >>= 1;
    ++exponent;
  }
  // 2^23 <= q < 2^24
  ABCEVAL_EXPECT(exponent + 150 >= 1 && exponent + 150 <= 254);
  return {(sign == Sign::negative ? 0x8000'0000u : 0u) | static_cast<std::uint32_t>(exponent + 150) << 23 |
          static_cast<std::uint32_t>(q & 0x7F'FFFFu)};
}

}  // namespace abceval
