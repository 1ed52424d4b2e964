// Every value that the evaluation of a, b and c passes through, for whoever
// checks a result by hand. It takes evaluate's steps one by one and makes
// the results of their values; a program that shows no steps never links it.
#pragma once

#include <cstdint>

#include "core/evaluate.hpp"

namespace abceval {

// Where the exact root of D lies between the two single-precision values
// around it, and so which of them t2 is.
enum class RootPlace : std::uint8_t {
  exact,           // the root is the value below, which is also the one above
  below_midpoint,  // nearer to the value below
  midpoint,        // halfway between: a tie, which goes to the even value
  above_midpoint,  // nearer to the value above
};

struct Trace {
  std::int64_t pair_sum;           // (b+c)a + (c+a)b + (b+a)c, exactly
  std::int16_t wrapped_sum;        // the same kept to 16 bits: t1
  std::uint64_t radicand;          // S, exactly
  std::uint64_t rounded_radicand;  // D: S rounded to double
  std::int64_t rounding_moved;     // D - S
  Single root_below;               // the values that sqrt(D) lies between
  Single root_above;
  RootPlace root_place;
  std::int64_t difference;  // t1 - t2 exactly, in units of 2^-23
  Results results;          // t1, t2 and t, from the values above
};

Trace trace(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace abceval
