#include "core/trace.hpp"

#include "core/scaled_root.hpp"

namespace abceval {

Trace trace(std::int16_t a, std::int16_t b, std::int16_t c) {
  Trace t{};
  const std::int64_t wa = a, wb = b, wc = c;
  // At most 6 * 2^30 in magnitude: exact in 64 bits.
  t.pair_sum = (wb + wc) * wa + (wc + wa) * wb + (wb + wa) * wc;
  t.wrapped_sum = wrapped_sum(a, b, c);
  t.radicand = radicand(a, b, c);
  t.rounded_radicand = round_to_double(t.radicand);
  // Both are below 2^62, so the difference is exact in 64 bits.
  t.rounding_moved = static_cast<std::int64_t>(t.rounded_radicand) - static_cast<std::int64_t>(t.radicand);
  if (t.rounded_radicand != 0) {
    // sqrt(D) * 2^k = s + f: the single-precision values nearby are the
    // even multiples of 2^-k, and the midpoint between the two around the
    // root is the odd one, so the parity of s and whether f is zero place it.
    const ScaledRoot r = scaled_root(t.rounded_radicand);
    const bool odd = (r.floor & 1) != 0;
    t.root_below = round_to_single(false, r.floor >> 1, 1 - r.k, false);
    t.root_place = odd ? (r.sticky ? RootPlace::above_midpoint : RootPlace::midpoint)
                       : (r.sticky ? RootPlace::below_midpoint : RootPlace::exact);
    // (s >> 1) + 1 may be 2^24, the first value of the next binade: exact.
    t.root_above =
        t.root_place == RootPlace::exact ? t.root_below : round_to_single(false, (r.floor >> 1) + 1, 1 - r.k, false);
  }
  t.results = evaluate(a, b, c);
  t.difference = times_2_to_23(t.results.t1) - times_2_to_23(t.results.t2);
  return t;
}

}  // namespace abceval
