// trace against a computation of its own: the pair sum and its wrap in
// plain 64-bit integers, S by the other formula, D by the processor's
// conversion, the single-precision values around sqrt(D) found from the
// processor's square root and placed by exact comparisons of their squares
// with D, and the difference in double, where it is exact.
#include "core/trace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

#include "core_cases.hpp"
#include "reference.hpp"

using namespace abceval;

namespace abceval {
std::ostream& operator<<(std::ostream& os, RootPlace place) {
  const char* const names[] = {"exact", "below the midpoint", "at the midpoint", "above the midpoint"};
  return os << names[static_cast<int>(place)];
}
}  // namespace abceval

namespace {

struct Triple {
  int a, b, c;
};

std::ostream& operator<<(std::ostream& os, const Triple& t) { return os << t.a << ' ' << t.b << ' ' << t.c; }

// v = q * 2^e for a positive normal float.
void split(float v, std::uint64_t& q, int& e) {
  const std::uint32_t u = reference::bits(v);
  q = (u & 0x7F'FFFFu) | 0x80'0000u;
  e = static_cast<int>(u >> 23) - 150;
}

int compare_with_square(std::uint64_t d, float v) {
  std::uint64_t q = 0;
  int e = 0;
  split(v, q, e);
  return reference::compare_with_square(d, q, e);
}

struct Around {
  float below, above;
  RootPlace place;
};

// The floats around sqrt(d), d >= 1: below is the largest whose square is at
// most d, above the next one up (or below itself when its square is d), and
// the midpoint between them compared with sqrt(d) through its square.
Around around_root(std::uint64_t d) {
  const float infinity = std::numeric_limits<float>::infinity();
  float below = reference::as_single(static_cast<float>(std::sqrt(static_cast<double>(d))));
  while (compare_with_square(d, below) < 0) below = std::nextafter(below, 0.0f);
  while (compare_with_square(d, std::nextafter(below, infinity)) >= 0) below = std::nextafter(below, infinity);
  if (compare_with_square(d, below) == 0) return {below, below, RootPlace::exact};
  const float above = std::nextafter(below, infinity);
  // The midpoint is (2q + 1) * 2^(e - 1), with below = q * 2^e.
  std::uint64_t q = 0;
  int e = 0;
  split(below, q, e);
  const int side = reference::compare_with_square(d, 2 * q + 1, e - 1);
  return {below, above,
          side < 0    ? RootPlace::below_midpoint
          : side == 0 ? RootPlace::midpoint
                      : RootPlace::above_midpoint};
}

void expect_trace(const Triple& in) {
  const Trace t =
      trace(static_cast<std::int16_t>(in.a), static_cast<std::int16_t>(in.b), static_cast<std::int16_t>(in.c));
  const std::int64_t pair_sum = 2 * (std::int64_t{in.a} * in.b + std::int64_t{in.b} * in.c + std::int64_t{in.c} * in.a);
  EXPECT_EQ(t.pair_sum, pair_sum) << in;
  const std::int64_t low = ((pair_sum % 65536) + 65536) % 65536;
  EXPECT_EQ(t.wrapped_sum, low >= 32768 ? low - 65536 : low) << in;
  const std::uint64_t s = reference::radicand(in.a, in.b, in.c);
  const std::uint64_t d = reference::hardware_double(s);
  EXPECT_EQ(t.radicand, s) << in;
  EXPECT_EQ(t.rounded_radicand, d) << in;
  EXPECT_EQ(t.rounding_moved, static_cast<std::int64_t>(d) - static_cast<std::int64_t>(s)) << in;

  const float t1 = static_cast<float>(t.wrapped_sum);
  float t2 = 0.0f;
  if (d == 0) {
    EXPECT_EQ(t.root_below.bits, 0u) << in;
    EXPECT_EQ(t.root_above.bits, 0u) << in;
    EXPECT_EQ(t.root_place, RootPlace::exact) << in;
  } else {
    const Around want = around_root(d);
    EXPECT_EQ(t.root_below.bits, reference::bits(want.below)) << in;
    EXPECT_EQ(t.root_above.bits, reference::bits(want.above)) << in;
    EXPECT_EQ(t.root_place, want.place) << in;
    const bool below_is_even = (reference::bits(want.below) & 1) == 0;
    t2 = want.place == RootPlace::above_midpoint || (want.place == RootPlace::midpoint && !below_is_even) ? want.above
                                                                                                          : want.below;
  }
  EXPECT_EQ(t.results.t1.bits, reference::bits(t1)) << in;
  EXPECT_EQ(t.results.t2.bits, reference::bits(t2)) << in;
  EXPECT_EQ(t.results.t.bits, reference::bits(reference::rounded_difference(t1, t2))) << in;
  const double exact = static_cast<double>(t1) - static_cast<double>(t2);
  EXPECT_EQ(t.difference, static_cast<std::int64_t>(std::ldexp(exact, 23))) << in;
  // And the results are evaluate's.
  const Results r =
      evaluate(static_cast<std::int16_t>(in.a), static_cast<std::int16_t>(in.b), static_cast<std::int16_t>(in.c));
  EXPECT_EQ(t.results.t1, r.t1) << in;
  EXPECT_EQ(t.results.t2, r.t2) << in;
  EXPECT_EQ(t.results.t, r.t) << in;
}

// The dialogue table's rows, the two examples where the usual shortcuts part
// from the program (among them), the extremes, and a row for each place of
// the root: 0 0 1 has the exact root 1, the root of -8122 1103 9225 lies
// just below a midpoint, that of 1 2 3 above one, and that of
// -30011 -28730 1281 on one (a tie).
TEST(Trace, TakesEveryStepAsTheReferenceDoes) {
  for (const cases::Row& row : cases::known_rows) expect_trace({row.a, row.b, row.c});
  for (const Triple& in : {Triple{-32768, -32768, -32768}, Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{32767, -32768, 1},
                           Triple{-8122, 1103, 9225}, Triple{-30011, -28730, 1281}}) {
    expect_trace(in);
  }
}

TEST(Trace, PlacesTheRootOfTheExamples) {
  const Trace tie = trace(-30011, -28730, 1281);
  EXPECT_EQ(tie.radicand, 746248902627288063u);
  EXPECT_EQ(tie.rounding_moved, 1);
  EXPECT_EQ(tie.root_place, RootPlace::midpoint);
  EXPECT_EQ(reference::as_float(tie.root_below), 863856960.0f);
  EXPECT_EQ(reference::as_float(tie.root_above), 863857024.0f);
  EXPECT_EQ(reference::as_float(tie.results.t2), 863857024.0f);

  const Trace once = trace(-8122, 1103, 9225);
  EXPECT_EQ(once.rounding_moved, 0);
  EXPECT_EQ(once.root_place, RootPlace::below_midpoint);
  EXPECT_EQ(reference::as_float(once.results.t2), 76142056.0f);
  EXPECT_EQ(reference::as_float(once.root_above), 76142064.0f);

  EXPECT_EQ(trace(0, 0, 1).root_place, RootPlace::exact);
  EXPECT_EQ(trace(1, 2, 3).root_place, RootPlace::above_midpoint);
}

TEST(Trace, TakesEveryStepAsTheReferenceDoesForSampledTriples) {
  std::mt19937 gen(20261223);
  std::uniform_int_distribution<int> any(-32768, 32767);
  int places[4] = {};
  for (int i = 0; i != 20'000 && !HasFailure(); ++i) {
    const Triple in{any(gen), any(gen), any(gen)};
    expect_trace(in);
    ++places[static_cast<int>(
        trace(static_cast<std::int16_t>(in.a), static_cast<std::int16_t>(in.b), static_cast<std::int16_t>(in.c))
            .root_place)];
  }
  // Both sides of a midpoint come up in any sample of this size.
  EXPECT_GT(places[static_cast<int>(RootPlace::below_midpoint)], 0);
  EXPECT_GT(places[static_cast<int>(RootPlace::above_midpoint)], 0);
}

}  // namespace
