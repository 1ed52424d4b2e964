#include "core/round_shift.hpp"

#include "core/expect.hpp"

namespace abceval {

// One copy serves every rounding: the .com has no room for a second.
std::uint64_t round_shift(std::uint64_t v, int drop, Sticky sticky) {
  ABCEVAL_EXPECT(drop >= 1 && drop < 64);
  const std::uint64_t q = v >> drop;
  const std::uint64_t rest = v & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // v + f = q * 2^drop + rest + f, which is past the midpoint when rest > half,
  // or rest = half and f > 0, and on it when rest = half and f = 0.
  const bool up = rest > half || (rest == half && (sticky == Sticky::set || (q & 1) != 0));
  return q + (up ? 1 : 0);
}

}  // namespace abceval
