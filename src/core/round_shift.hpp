// Rounding an integer to fewer bits, as every rounding in the core does.
#pragma once

#include <cstdint>

namespace abceval {

// v / 2^drop rounded to the nearest integer, ties to even, for 1 <= drop < 64.
// `above` says the true value is strictly greater than v: bits below v's
// last one were cut off already and were not all zero. One copy serves every
// rounding: the .com has room for no second.
std::uint64_t round_shift(std::uint64_t v, int drop, bool above);

}  // namespace abceval
