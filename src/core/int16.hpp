// The 16-bit integers of the program.
#pragma once

#include <cstdint>

namespace abceval {

// The low 16 bits of `bits` read as a two's-complement integer, without
// leaning on how a conversion to a narrower signed type treats a value out of
// its range.
constexpr std::int16_t low16(std::uint32_t bits) {
  const auto low = static_cast<std::uint16_t>(bits);
  return static_cast<std::int16_t>(low < 0x8000u ? static_cast<int>(low) : static_cast<int>(low) - 0x10000);
}

// The low 16 bits of m, or of its 32-bit negation where `negative`: the
// negation in arithmetic, as (m ^ ~0) - ~0 = -m, and m with 0.
constexpr std::int16_t signed_low16(std::uint32_t m, bool negative) {
  const std::uint32_t all = 0u - static_cast<std::uint32_t>(negative);
  return low16((m ^ all) - all);
}

}  // namespace abceval
