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

// The scaling into the roots' domain, a part each.
extern "C" std::uint64_t proved_scaled_n(std::uint64_t d) { return scaled(d).n; }
extern "C" bool proved_scaled_dropped(std::uint64_t d) { return scaled(d).dropped; }
extern "C" int proved_scaled_k(std::uint64_t d) { return scaled(d).k; }
