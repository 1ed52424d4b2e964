// The first two steps of rounded_root, shared with trace, which shows where
// the root lies: inline, so that a program that shows no steps has them
// once, in rounded_root, and nothing more.
#pragma once

#include <cstdint>

#include "core/evaluate.hpp"
#include "core/expect.hpp"

namespace abceval {

// The root of d >= 1 scaled to 25 bits: sqrt(d) * 2^k = floor + f with
// 2^24 <= floor < 2^25 and 0 <= f < 1, and sticky = (f > 0).
struct ScaledRoot {
  std::uint64_t floor;
  bool sticky;
  int k;
};

inline ScaledRoot scaled_root(std::uint64_t d) {
  ABCEVAL_EXPECT(d != 0);
  // n = d * 4^k, its low bits dropped where k < 0, lies in [2^48, 2^50):
  // its root has 25 bits, one more than single precision holds, so the
  // rounding position lies inside the integer part. (Steps of two bits:
  // on the 16-bit build a shift by a variable count is long code.)
  int k = 0;
  std::uint64_t n = d;
  bool sticky = false;
  for (; n >= std::uint64_t{1} << 50; --k) {
    sticky = sticky || (n & 3) != 0;
    n >>= 2;
  }
  for (; n < std::uint64_t{1} << 48; ++k) n <<= 2;
  // n = floor(d * 4^k), and sticky = (d * 4^k > n).
  const Root s = root_of(n);
  // s.floor <= sqrt(d * 4^k) < s.floor + 1, equal to s.floor exactly when
  // neither the root of n nor the bits dropped from d left a remainder.
  return {s.floor, s.sticky || sticky, k};
}

}  // namespace abceval
