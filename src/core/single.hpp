// A single-precision value (IEEE 754 binary32) as its bit pattern. The
// program makes and prints these in integer arithmetic alone: no
// floating-point unit, mode, width or contraction takes part in a result,
// and a machine without a coprocessor runs it as it is.
#pragma once

#include <cstdint>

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
Single round_to_single(Sign sign, std::uint64_t magnitude, int exponent, Sticky sticky);

}  // namespace abceval
