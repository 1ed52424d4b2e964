// The steps of rounded_root, shared with trace: inline, so that a program
// that shows no steps holds them once.
#pragma once

#include <bit>
#include <cstdint>

#include "core/evaluate.hpp"
#include "core/expect.hpp"

namespace abceval {

// sqrt(d) * 2^k = floor + f, 2^24 <= floor < 2^25, 0 <= f < 1, and the
// sticky bit set exactly when f > 0.
struct ScaledRoot {
  std::uint64_t floor;
  Sticky sticky;
  int k;
};

// d * 4^k = n + g, 2^48 <= n < 2^50, 0 <= g < 1, and dropped set exactly
// when g > 0.
struct Scaled {
  std::uint64_t n;
  bool dropped;
  int k;
};

inline Scaled scaled(std::uint64_t d) {
  ABCEVAL_EXPECT(d != 0);
  // Bring d into [2^48, 2^50) by pairs of bits: its root then has 25 bits,
  // one past what a single holds, so the rounding falls in the integer part.
  int k = 0;
  std::uint64_t n = d;
  bool dropped = false;
#if defined(ABCEVAL_ROOT_BY_BITS)
  // A pair at a time: a shift by a variable count is long code on the
  // 16-bit build.
  for (; n >= std::uint64_t{1} << 50; --k) {
    dropped = dropped || (n & 3) != 0;
    n >>= 2;
  }
  for (; n < std::uint64_t{1} << 48; ++k) n <<= 2;
#else
  // At once: d of w bits takes 2k more, with w + 2k 49 or 50, so k is
  // (50 - w) / 2 rounded down (d < 2^62: w <= 62, and d >= 1: w >= 1).
  const int w = static_cast<int>(std::bit_width(d));
  k = (50 - w) >> 1;  // an arithmetic shift rounds down
  if (k >= 0) {
    n = d << (2 * k);
  } else {
    n = d >> (-2 * k);
    dropped = (d & ((std::uint64_t{1} << (-2 * k)) - 1)) != 0;
  }
#endif
  return {n, dropped, k};
}

inline ScaledRoot scaled_root(std::uint64_t d) {
  const Scaled x = scaled(d);
  // n = floor(d * 4^k), dropped = (d * 4^k > n)
  const Root s = root_of(x.n);
  // s.floor <= sqrt(d * 4^k) < s.floor + 1, equal only without remainders
  const bool inexact = x.dropped || s.sticky == Sticky::set;
  return {s.floor, inexact ? Sticky::set : Sticky::clear, x.k};
}

// The root's rounding: floor + f rounded at the 24th bit, times 2^-k.
inline Single rounded(const ScaledRoot& r) { return round_to_single(Sign::positive, r.floor, -r.k, r.sticky); }

}  // namespace abceval
