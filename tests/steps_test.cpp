// The steps that make t2 and t right for every input, each checked over all
// it depends on, against references that share no code with the program:
//
// - root_of at every place where floor(sqrt(n)) or its remainder changes;
// - the sticky bit of rounded_root's scaling, for every pattern of the bits
//   it drops, on roots where that bit alone decides the rounding;
// - round_to_double (the radicand's rounding) and round_to_single, for
//   every width they meet and every class of what they drop, which is all
//   that a rounding to nearest depends on;
// - times_2_to_23, the scaling of t's exact difference, for every value of
//   t1 and t2 that takes part in one.
//
// evaluate.hpp shows how root_of, the sticky bit and round_to_single make
// rounded_root a correct rounding; times_2_to_23 with round_to_single makes
// rounded_difference one.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/evaluate.hpp"
#include "core/single.hpp"
#include "reference.hpp"

using namespace abceval;

namespace {

constexpr std::uint64_t bit(int n) { return std::uint64_t{1} << n; }

// Past this many, a failing check stops: the first ones tell the fault.
constexpr int enough = 10;

struct ExactRoot {
  std::uint64_t n;
  std::uint64_t floor;
  Sticky sticky;
};

const char* name(Sticky sticky) { return sticky == Sticky::set ? "set" : "clear"; }

Sticky sticky_if(bool inexact) { return inexact ? Sticky::set : Sticky::clear; }

// floor(sqrt(n)) = m on [m^2, (m+1)^2 - 1] and sqrt(n) is whole only at m^2:
// for each 25-bit m, the ends of that run and the points beside the square,
// where a fault in the loop's comparison or its update would show first.
// Between them the loop's invariant (evaluate.cpp) carries it.
// Both ways to the root, each checked on its own; root_of is one of them.
struct RootWay {
  const char* name;
  Root (*root)(std::uint64_t);
};

const RootWay root_ways[] = {{"root_by_bits", root_by_bits}, {"root_by_newton", root_by_newton}};

TEST(RootOf, IsExactAtEverySquareAndWhereItsFloorChanges) {
  for (const RootWay& way : root_ways) {
    int failures = 0;
    for (std::uint64_t m = bit(24); m != bit(25) && failures < enough; ++m) {
      const ExactRoot cases[] = {{m * m - 1, m - 1, Sticky::set},
                                 {m * m, m, Sticky::clear},
                                 {m * m + 1, m, Sticky::set},
                                 {(m + 1) * (m + 1) - 1, m, Sticky::set}};
      for (const ExactRoot& c : cases) {
        if (c.n < bit(48) || c.n >= bit(50)) continue;  // outside the domain: only at its ends
        const Root got = way.root(c.n);
        if (got.floor != c.floor || got.sticky != c.sticky) {
          ADD_FAILURE() << way.name << "(" << c.n << ") = {" << got.floor << ", " << name(got.sticky) << "}, want {"
                        << c.floor << ", " << name(c.sticky) << "}";
          ++failures;
        }
      }
    }
  }
}

// The Newton root's first values: each at least the root of every n of its
// interval (its square reaches the interval's end) and within the 1.56% of
// the root of the interval's start that its argument takes: y0^2 < (1 +
// 0.0156)^2 * start (in doubles, exact here: y0^2 < 2^51).
TEST(RootOf, TheNewtonRootsFirstValuesKeepTheirBounds) {
  for (int i = 0; i != 96; ++i) {
    const std::uint64_t start = static_cast<std::uint64_t>(i + 32) << 43;
    const std::uint64_t end = start + bit(43);
    const std::uint64_t y0 = first_root(i);
    EXPECT_GE(y0 * y0, end - 1) << i;
    EXPECT_LT(static_cast<double>(y0 * y0), 1.0156 * 1.0156 * static_cast<double>(start)) << i;
    // At the interval's ends too, where the first value changes.
    for (const std::uint64_t n : {start, end - 1}) {
      const Root got = root_by_newton(n);
      EXPECT_TRUE(got.floor * got.floor <= n && n < (got.floor + 1) * (got.floor + 1)) << n;
    }
  }
}

// The same inside the runs, on sampled n, against the root's definition.
TEST(RootOf, IsTheFloorOfTheRootForSampledValues) {
  for (const RootWay& way : root_ways) {
    std::mt19937_64 gen(48);
    for (int i = 0; i != 1'000'000; ++i) {
      const std::uint64_t n = bit(48) + gen() % (bit(50) - bit(48));
      const Root got = way.root(n);
      // floor^2 <= n < (floor + 1)^2, and n = floor^2 exactly when not sticky.
      ASSERT_TRUE(got.floor * got.floor <= n && n < (got.floor + 1) * (got.floor + 1)) << way.name << " " << n;
      ASSERT_EQ(got.sticky, sticky_if(got.floor * got.floor != n)) << way.name << " " << n;
    }
  }
}

// d = (s^2 + r) * 4^j + x with s of 25 bits, r = 0 or 1 and x < 4^j: the
// scaling drops j pairs of bits, exactly x, and keeps s^2 + r, whose root
// has the floor s and a remainder exactly when r = 1. So the sticky bit is
// set exactly when x or r is not zero, and it decides the rounding wherever
// s is odd: the root then lies at or just above s * 2^j, which is halfway
// between two single-precision values. The rows take s at the bottom, middle
// and top of the binade, with ties that go down (an even value below) and up
// (an odd value below; at the top, up into the next binade), and even s,
// where the sticky bit must change nothing. Every x for every j, against the
// root bracketed exactly in 128-bit integers.
TEST(RoundedRoot, TheStickyBitIsTheOrOfEveryDroppedBitAndTheRemainder) {
  const std::uint64_t roots[] = {
      bit(24),     bit(24) + 1,     bit(24) + 3,      // bottom: exact, a tie down, a tie up
      3 * bit(23), 3 * bit(23) + 1, 3 * bit(23) + 3,  // middle
      bit(25) - 3, bit(25) - 2,     bit(25) - 1,      // top: down, exact, up into the next binade
  };
  int failures = 0;
  for (int j = 0; j <= 6; ++j) {
    for (const std::uint64_t s : roots) {
      for (const std::uint64_t r : {0u, 1u}) {
        for (std::uint64_t x = 0; x != bit(2 * j) && failures < enough; ++x) {
          const std::uint64_t d = ((s * s + r) << 2 * j) + x;
          const Single got = rounded_root(d);
          if (!reference::is_rounded_root(d, reference::as_float(got))) {
            ADD_FAILURE() << "rounded_root(" << d << ") = " << reference::hex(got) << ": s = " << s << ", r = " << r
                          << ", " << j << " pairs dropped, x = " << x;
            ++failures;
          }
        }
      }
    }
  }
}

// round_to_double by structure, as round_to_single below: every width a
// radicand can have above 53 bits (54 to 62), every pattern of the bits it
// drops, and kept parts of both parities at the bottom, middle and top of
// the binade, where a rounding up carries into a new top bit; against the
// processor's conversion to double.
TEST(RoundToDouble, RoundsEveryPatternOfDroppedBitsAtEveryWidth) {
  int failures = 0;
  for (int width = 54; width <= 62; ++width) {
    const int drop = width - 53;
    for (const std::uint64_t kept : {bit(52), bit(52) + 1, 3 * bit(51) - 1, 3 * bit(51), bit(53) - 2, bit(53) - 1}) {
      for (std::uint64_t dropped = 0; dropped != bit(drop) && failures < enough; ++dropped) {
        const std::uint64_t s = kept << drop | dropped;
        const std::uint64_t got = round_to_double(s);
        const std::uint64_t want = reference::hardware_double(s);
        if (got != want) {
          ADD_FAILURE() << "round_to_double(" << s << ") = " << got << ", want " << want;
          ++failures;
        }
      }
    }
  }
}

// What a rounding of magnitude + f to 24 bits depends on: where the cut falls
// (the width), the class of the bits below it (zero, below half, half, above
// half), whether f > 0 (the sticky bit, which only a cut can meet), the
// parity of what is kept and whether rounding up carries into a new binade.
// Every combination at every width from 1 to 62 (the program meets 1 to 56),
// both signs, at exponents that keep the result normal, against the
// processor's conversion: 2 * magnitude + 1 rounds as magnitude + f does for
// any 0 < f < 1 once the cut lies above f.
TEST(RoundToSingle, RoundsEveryClassOfDroppedBitsAtEveryWidth) {
  // The kept 24 bits: the bottom, middle and top of a binade, both parities;
  // the top one odd, so that rounding it up carries.
  const std::uint64_t kept[] = {bit(23), bit(23) + 1, 3 * bit(22), 3 * bit(22) + 1, bit(24) - 2, bit(24) - 1};
  int failures = 0;
  for (int width = 1; width <= 62; ++width) {
    const int drop = width > 24 ? width - 24 : 0;
    std::vector<std::uint64_t> rests{0};
    if (drop >= 1) {
      const std::uint64_t half = bit(drop - 1);
      rests = {0, half, bit(drop) - 1};  // zero, half, all ones (above half once drop >= 2)
      if (drop >= 2) rests.insert(rests.end(), {1, half - 1, half + 1});
    }
    for (const std::uint64_t top : kept) {
      // Fewer than 24 bits: the top ones of the same patterns.
      const std::uint64_t high = width >= 24 ? top : top >> (24 - width);
      for (const std::uint64_t rest : rests) {
        const std::uint64_t magnitude = high << drop | rest;
        for (const bool sticky : {false, true}) {
          if (sticky && drop == 0) continue;
          for (const bool negative : {false, true}) {
            for (const int exponent : {-149, -60, -23, -6, 0, 7, 30, 64}) {
              // Keep the result normal, a carry into the next binade included.
              const int top_exponent = exponent + width - 1;
              if (top_exponent < -126 || top_exponent > 126) continue;
              const float rounded = reference::as_single(static_cast<float>(2 * magnitude + (sticky ? 1 : 0)));
              const float want = reference::as_single(std::ldexp(negative ? -rounded : rounded, exponent - 1));
              const Single got =
                  round_to_single(negative ? Sign::negative : Sign::positive, magnitude, exponent, sticky_if(sticky));
              if (got.bits != reference::bits(want) && failures < enough) {
                ADD_FAILURE() << "round_to_single(" << negative << ", " << magnitude << ", " << exponent << ", "
                              << sticky << ") = " << reference::hex(got) << ", want " << reference::hex(want);
                ++failures;
              }
            }
          }
        }
      }
    }
  }
}

TEST(RoundToSingle, MakesZeroOfZero) {
  EXPECT_EQ(round_to_single(Sign::positive, 0, 0, Sticky::clear).bits, 0u);
  // No negative zero, whatever the sign asked for: a difference of zero is +0.
  EXPECT_EQ(round_to_single(Sign::negative, 0, -23, Sticky::clear).bits, 0u);
}

// Every single-precision value of magnitude in [1, 2^32), both signs, and
// zero: every t1 (a 16-bit integer) and every t2 (1 to 1859775360) is one.
// One test per binade, 2^23 values of each sign, so that a slow emulator
// runs them side by side. The reference, by induction over the binade: its
// first value times 2^23 in double, exact (24 significant bits), then
// converted to an integer, exact too; and from each value to the next, one
// step of the binade, 2^(field - 150) times 2^23. Integer additions only
// after the first, so an emulated 32-bit processor runs it in seconds.
class TimesTwoToTwentyThree : public testing::TestWithParam<int> {};

TEST_P(TimesTwoToTwentyThree, IsExactForEveryValueOfTheBinade) {
  const auto field = static_cast<std::uint32_t>(GetParam());
  const std::int64_t step = std::int64_t{1} << (field - 127);
  int failures = 0;
  for (const std::uint32_t sign : {0u, 0x8000'0000u}) {
    const std::uint32_t first = sign | field << 23;
    const auto first_scaled = static_cast<std::int64_t>(static_cast<double>(std::bit_cast<float>(first)) * 8388608.0);
    std::int64_t want = first_scaled;
    for (std::uint32_t bits = first; bits != first + bit(23) && failures < enough; ++bits) {
      const std::int64_t got = times_2_to_23(Single{bits});
      if (got != want) {
        ADD_FAILURE() << "times_2_to_23(" << reference::hex(std::bit_cast<float>(bits)) << ") = " << got << ", want "
                      << want;
        ++failures;
      }
      want += sign != 0 ? -step : step;
    }
  }
}

// The binades of 2^0 (biased 127) up to 2^31 (biased 158).
INSTANTIATE_TEST_SUITE_P(Binades, TimesTwoToTwentyThree, testing::Range(127, 159),
                         [](const testing::TestParamInfo<int>& binade) {
                           return "TwoTo" + std::to_string(binade.param - 127);
                         });

TEST(TimesTwoToTwentyThreeOfZero, IsZero) { EXPECT_EQ(times_2_to_23(Single{0}), 0); }

}  // namespace
