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

}  // namespace abceval
