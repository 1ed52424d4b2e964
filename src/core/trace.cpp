#include "core/trace.hpp"

#include "core/scaled_root.hpp"

namespace abceval {

// Each step once, and the results from what the steps gave: t2 is the
// root's own rounding, t the rounding of the difference shown.
Trace trace(std::int16_t a, std::int16_t b, std::int16_t c) {
  Trace t{};
  const std::int64_t wa = a, wb = b, wc = c;
  // |pair_sum| <= 6 * 2^30: exact in 64 bits.
  t.pair_sum = (wb + wc) * wa + (wc + wa) * wb + (wb + wa) * wc;
  t.wrapped_sum = wrapped_sum(a, b, c);
  t.results.t1 = exact_single(t.wrapped_sum);
  t.radicand = radicand(a, b, c);
  t.rounded_radicand = round_to_double(t.radicand);
  // Both below 2^62: exact.
  t.rounding_moved = static_cast<std::int64_t>(t.rounded_radicand) - static_cast<std::int64_t>(t.radicand);
  if (t.rounded_radicand != 0) {
    // sqrt(D) * 2^k = floor + f. The singles nearby are the even multiples
    // of 2^-k, their midpoints the odd ones: floor's parity and f place it.
    const ScaledRoot r = scaled_root(t.rounded_radicand);
    const bool odd = (r.floor & 1) != 0;
    const bool inexact = r.sticky == Sticky::set;
    t.root_place = odd ? (inexact ? RootPlace::above_midpoint : RootPlace::midpoint)
                       : (inexact ? RootPlace::below_midpoint : RootPlace::exact);
    t.root_below = round_to_single(Sign::positive, r.floor >> 1, 1 - r.k, Sticky::clear);
    // (floor >> 1) + 1 may be 2^24, the first value of the next binade: exact.
    t.root_above = t.root_place == RootPlace::exact
                       ? t.root_below
                       : round_to_single(Sign::positive, (r.floor >> 1) + 1, 1 - r.k, Sticky::clear);
    t.results.t2 = rounded(r);
  }
  t.difference = times_2_to_23(t.results.t1) - times_2_to_23(t.results.t2);
  t.results.t = times_2_to_minus_23(t.difference);
  return t;
}

}  // namespace abceval
