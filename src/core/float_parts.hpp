// A finite single-precision value taken apart into whole numbers, for exact
// integer work on it.
#pragma once

#include <cstdint>

#include "core/single.hpp"

namespace abceval {

struct FloatParts {
  bool negative;    // the sign bit
  std::uint64_t m;  // the significand: m < 2^24, zero only for zero
  int e;            // |v| = m * 2^e
};

constexpr FloatParts float_parts(Single v) {
  const std::uint32_t bits = v.bits;
  const int field = static_cast<int>((bits >> 23) & 0xFFu);
  const std::uint64_t fraction = bits & 0x7F'FFFFu;
  // A zero field holds the subnormals (and zero), without the hidden bit.
  return {(bits >> 31) != 0, field == 0 ? fraction : fraction | 0x80'0000u, field == 0 ? -149 : field - 150};
}

}  // namespace abceval
