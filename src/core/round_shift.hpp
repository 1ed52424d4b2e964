// Rounding an integer to fewer bits, as every rounding in the core does.
#pragma once

#include <cstdint>

#include "core/expect.hpp"

// Where size comes first (the .com), one copy of a routine the core calls
// from many places serves them all. Elsewhere the compiler may inline it,
// and what depends on a caller's known arguments folds away.
#if defined(ABCEVAL_SIZE_FIRST)
#define ABCEVAL_ONE_COPY [[gnu::noinline]]
#else
#define ABCEVAL_ONE_COPY
#endif

namespace abceval {

// Whether bits already cut off below a value's last one were all zero.
enum class Sticky : bool { clear, set };

// (v + f) / 2^drop to nearest, ties to even, for 1 <= drop < 64; 0 <= f < 1,
// and f > 0 exactly when the sticky bit is set.
ABCEVAL_ONE_COPY inline std::uint64_t round_shift(std::uint64_t v, int drop, Sticky sticky) {
  ABCEVAL_EXPECT(drop >= 1 && drop < 64);
  const std::uint64_t q = v >> drop;
  const std::uint64_t rest = v & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // v + f = q * 2^drop + rest + f, which is past the midpoint when rest > half,
  // or rest = half and f > 0, and on it when rest = half and f = 0.
  // In arithmetic, not by branches, which a compiler may make of a
  // comparison: where the rest falls is as random as the value's low bits.
  // rest < 2^63 and half < 2^63, so half - rest wraps past 2^63 exactly
  // when rest > half; and rest ^ half, below 2^63, less 1 does exactly when
  // it is 0.
  const std::uint64_t past = (half - rest) >> 63;
  const std::uint64_t on = ((rest ^ half) - 1) >> 63;
  const std::uint64_t odd_or_sticky = (q & 1) | static_cast<std::uint64_t>(sticky == Sticky::set);
  return q + (past | (on & odd_or_sticky));
}

}  // namespace abceval
