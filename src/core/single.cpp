/*
 * Builds the nearest single from a sign, an integer and a power of two, in integer steps alone.
 */
#include "core/single.hpp"

#include <bit>

#include "core/expect.hpp"

namespace abceval {

Single round_to_single(Sign sign, std::uint64_t magnitude, int exponent, Sticky sticky) {
  if (magnitude == 0) return {0};
  const auto width = static_cast<int>(std::bit_width(magnitude));
  // The widening branch below would lose a set sticky bit.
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
    // A carry, as when 2^25 - 1 ties up to 2^24; halving it is exact.
    q >>= 1;
    ++exponent;
  }
  // 2^23 <= q < 2^24
  ABCEVAL_EXPECT(exponent + 150 >= 1 && exponent + 150 <= 254);
  // Magnitude 1 with exponent 0 gets here as 2^23 and -23: field 127, fraction 0.
  return {(sign == Sign::negative ? 0x8000'0000u : 0u) | static_cast<std::uint32_t>(exponent + 150) << 23 |
          static_cast<std::uint32_t>(q & 0x7F'FFFFu)};
}

}  // namespace abceval
