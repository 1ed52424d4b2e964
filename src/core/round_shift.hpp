// Rounding an integer to fewer bits, as every rounding in the core does.
#pragma once

#include <cstdint>

namespace abceval {

// Whether bits already cut off below a value's last one were all zero.
enum class Sticky : bool { clear, set };

// (v + f) / 2^drop to nearest, ties to even, for 1 <= drop < 64; 0 <= f < 1,
// and f > 0 exactly when the sticky bit is set.
std::uint64_t round_shift(std::uint64_t v, int drop, Sticky sticky);

}  // namespace abceval
