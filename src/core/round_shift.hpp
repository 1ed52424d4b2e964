// Rounding an integer to fewer bits, as every rounding in the core does.
#pragma once

#include <cstdint>

namespace abceval {

// (v + f) / 2^drop rounded to the nearest integer, ties to even, for
// 1 <= drop < 64, where 0 <= f < 1 and f > 0 exactly when `sticky`: bits
// below v's last one were cut off already and were not all zero. One copy,
// in its own source, serves every rounding: the .com has room for no second.
std::uint64_t round_shift(std::uint64_t v, int drop, bool sticky);

}  // namespace abceval
