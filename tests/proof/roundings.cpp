// The core's inline roundings, each behind a function of its own, so that
// clang's IR of them can be read and proved as the program's callers
// compile them. Nothing here is run by the program.
#include <cstdint>

#include "core/round_shift.hpp"
#include "core/scaled_root.hpp"
#include "core/single.hpp"

using namespace abceval;

extern "C" std::uint64_t proved_round_shift(std::uint64_t v, int drop, bool sticky) {
  return round_shift(v, drop, sticky ? Sticky::set : Sticky::clear);
}

extern "C" std::uint32_t proved_round_to_single(bool negative, std::uint64_t magnitude, int exponent, bool sticky) {
  return round_to_single(negative ? Sign::negative : Sign::positive, magnitude, exponent,
                         sticky ? Sticky::set : Sticky::clear)
      .bits;
}

// The scaling into the roots' domain, its parts in one word: n * 256 +
// dropped * 128 + k + 64 (n < 2^50 and -64 <= k < 64 for the d it takes).
extern "C" std::uint64_t proved_scaled(std::uint64_t d) {
  const Scaled x = scaled(d);
  return x.n << 8 | static_cast<std::uint64_t>(x.dropped) << 7 | static_cast<std::uint64_t>(x.k + 64);
}
