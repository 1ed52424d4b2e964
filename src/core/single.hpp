// A single-precision value (IEEE 754 binary32) as its bit pattern. The
// program makes and prints these in integer arithmetic alone: no
// floating-point unit, mode, width or contraction takes part in a result,
// and a machine without a coprocessor runs it as it is.
#pragma once

#include <cstdint>

namespace abceval {

struct Single {
  std::uint32_t bits;  // the sign, 8 bits of biased exponent, 23 of fraction

  friend constexpr bool operator==(Single, Single) = default;
};

// The single-precision value nearest to (-1)^negative * (magnitude + f) *
// 2^exponent, ties to even, where 0 <= f < 1 and f > 0 exactly when
// `sticky`. A sticky fraction needs a magnitude of more than 24 bits, so
// that it lies below the rounding position, and the result must be zero or
// a normal value: every rounding to single in the program is one of these.
Single round_to_single(bool negative, std::uint64_t magnitude, int exponent, bool sticky);

}  // namespace abceval
