#include "core/evaluate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "core_cases.hpp"
#include "reference.hpp"
#include "text.hpp"

using namespace abceval;
using reference::as_float;
using reference::single;

namespace {

using cases::known_rows;
using Row = cases::Row;

}  // namespace

// How gtest names a row of the shared tables.
namespace cases {
std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.a << ' ' << row.b << ' ' << row.c; }
}  // namespace cases

namespace {

class KnownResults : public testing::TestWithParam<Row> {};

TEST_P(KnownResults, PrintAsExpected) {
  const Row& row = GetParam();
  const Results r = evaluate(row.a, row.b, row.c);
  EXPECT_EQ(fixed_text(r.t1), row.t1);
  EXPECT_EQ(fixed_text(r.t2), row.t2);
  EXPECT_EQ(fixed_text(r.t), row.t);
}

INSTANTIATE_TEST_SUITE_P(Evaluate, KnownResults, testing::ValuesIn(known_rows));

TEST(WrappedSum, WrapsToSixteenBits) {
  EXPECT_EQ(wrapped_sum(100, 100, 100), -5536);  // 60000
  EXPECT_EQ(wrapped_sum(150, 150, 150), 3928);   // 135000
  EXPECT_EQ(wrapped_sum(-32768, -32768, -32768), 0);
  EXPECT_EQ(wrapped_sum(32767, 32767, 32767), 6);
  EXPECT_EQ(wrapped_sum(-1, 2, 3), 2);
  // 0xFFFF * 0xFFFE: past the range of int, so the products must not be
  // formed in it.
  EXPECT_EQ(wrapped_sum(-1, -1, -1), 6);
  EXPECT_EQ(wrapped_sum(-1, -1, 0), 2);
}

TEST(WrappedSum, IsTwiceThePairSumsModuloTwoToTheSixteen) {
  std::mt19937 gen(20261222);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (int i = 0; i != 100'000; ++i) {
    const int a = any(gen), b = any(gen), c = any(gen);
    const std::int64_t exact = 2 * (std::int64_t{a} * b + std::int64_t{b} * c + std::int64_t{c} * a);
    const std::int64_t low = ((exact % 65536) + 65536) % 65536;
    const std::int64_t expected = low >= 32768 ? low - 65536 : low;
    ASSERT_EQ(wrapped_sum(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c)),
              expected)
        << a << ' ' << b << ' ' << c;
  }
}

TEST(ExactSingle, HoldsEverySixteenBitIntegerAsTheHardwareConversionDoes) {
  for (int v = -32768; v <= 32767; ++v) {
    const float want = static_cast<float>(v);
    const Single got = exact_single(static_cast<std::int16_t>(v));
    ASSERT_EQ(got.bits, reference::bits(want)) << v << ": " << reference::hex(got) << " != " << reference::hex(want);
  }
}

TEST(Radicand, IsExactUpToItsLargest) {
  EXPECT_EQ(radicand(0, 0, 0), 0u);
  EXPECT_EQ(radicand(1, 2, 3), 63u);
  EXPECT_EQ(radicand(-32768, -32768, -32768), 3458764517041766400u);
  EXPECT_EQ(radicand(32767, 32767, 32767), 3458342323903463430u);
  EXPECT_EQ(radicand(-30011, -28730, 1281), 746248902627288063u);
}

// wrapped_sum and radicand are sums of products of a, b and c, of degree at
// most 1 and 2 in each, made of ring operations: unsigned arithmetic modulo
// 2^32 and 2^64 (the int squares never overflow). A polynomial of degree at
// most k in a variable is fixed by its values at k + 1 points, so two
// polynomials of three variables that agree on a grid of k + 1 values in
// each agree as polynomials, and then modulo any power of two. The code's
// unsigned arithmetic wraps on this grid too (-2 is 65534 there), but the
// closed forms' values are small: 2(ab + bc + ca) lies in 16 bits and the
// radicand is below 2^64, so agreeing modulo 2^16 and 2^64 is agreeing. With
// it, wrapped_sum is 2(ab + bc + ca) modulo 2^16 for every triple, and
// radicand is the radicand modulo 2^64, which is the radicand itself since
// it is at most 3 * 2^60 + 3 * 2^30 (at |a| = |b| = |c| = 2^15).
TEST(Polynomials, AgreeWithTheirClosedFormsOnAGridThatFixesThem) {
  const int points[] = {-2, 0, 1};
  for (const int a : points) {
    for (const int b : points) {
      for (const int c : points) {
        const auto ia = static_cast<std::int16_t>(a), ib = static_cast<std::int16_t>(b),
                   ic = static_cast<std::int16_t>(c);
        EXPECT_EQ(wrapped_sum(ia, ib, ic), 2 * (a * b + b * c + c * a)) << a << ' ' << b << ' ' << c;
        EXPECT_EQ(radicand(ia, ib, ic), reference::radicand(a, b, c)) << a << ' ' << b << ' ' << c;
      }
    }
  }
}

struct Rounding {
  std::uint64_t s;
  std::uint64_t d;
};

std::ostream& operator<<(std::ostream& os, const Rounding& row) { return os << row.s; }

class RoundsToDouble : public testing::TestWithParam<Rounding> {};

TEST_P(RoundsToDouble, ToNearestTiesToEven) { EXPECT_EQ(round_to_double(GetParam().s), GetParam().d); }

constexpr std::uint64_t p53 = std::uint64_t{1} << 53;
constexpr std::uint64_t p54 = std::uint64_t{1} << 54;

INSTANTIATE_TEST_SUITE_P(Radicands, RoundsToDouble,
                         testing::Values(Rounding{0, 0}, Rounding{63, 63}, Rounding{p53 - 1, p53 - 1},
                                         Rounding{p53, p53}, Rounding{p53 + 1, p53},  // tie, down to even
                                         Rounding{p53 + 3, p53 + 4},                  // tie, up to even
                                         Rounding{p54 + 1, p54},                      // below half
                                         Rounding{p54 + 2, p54},                      // tie, down to even
                                         Rounding{p54 + 3, p54 + 4},                  // above half
                                         Rounding{p54 + 6, p54 + 8},                  // tie, up to even
                                         Rounding{3458342323903463430u, 3458342323903463424u},
                                         Rounding{746248902627288063u, 746248902627288064u},
                                         Rounding{3458764517041766400u, 3458764517041766400u}));

TEST(RoundsToDouble, AgreesWithTheHardwareConversion) {
  std::mt19937_64 gen(7);
  for (int i = 0; i != 200'000; ++i) {
    const std::uint64_t s = gen() >> (2 + gen() % 40);
    const std::uint64_t hardware = reference::hardware_double(s);
    ASSERT_EQ(round_to_double(s), hardware) << s;
  }
}

struct Root {
  std::uint64_t d;
  float root;
};

std::ostream& operator<<(std::ostream& os, const Root& row) { return os << row.d; }

class RoundedRoot : public testing::TestWithParam<Root> {};

TEST_P(RoundedRoot, IsTheNearestFloat) {
  const float got = as_float(rounded_root(GetParam().d));
  EXPECT_EQ(reference::bits(got), reference::bits(GetParam().root))
      << GetParam().d << ": " << reference::hex(got) << " != " << reference::hex(GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(Roots, RoundedRoot,
                         testing::Values(Root{0, 0.0f}, Root{1, 1.0f}, Root{2, 0x1.6a09e6p+0f},
                                         Root{63, 0x1.fbfbf8p+2f}, Root{169, 13.0f},
                                         // (4096 * 4097 + 1)^2: halfway, down to the even neighbour.
                                         Root{16781313ull * 16781313ull, 16781312.0f},
                                         // (4097 * 4098 + 1)^2: halfway, up to the even neighbour.
                                         Root{16789507ull * 16789507ull, 16789508.0f},
                                         // (2^25 + 2)^2: halfway, down to the even neighbour; one more
                                         // lies above halfway, though the root of its top 50 bits is a
                                         // tie: the two bits below them decide.
                                         Root{33554434ull * 33554434ull, 33554432.0f},
                                         Root{33554434ull * 33554434ull + 1, 33554436.0f},
                                         Root{3458764517041766400u, 1859775360.0f}));

// Two shortcuts look right and are not: a root in double precision rounded
// again to float, and a radicand accumulated in double precision. Each has a
// triple that tells it from the single rounding; these show that the known
// results above would catch either.
TEST(RoundedRoot, RoundsOnceNotTwice) {
  const std::uint64_t d = round_to_double(radicand(-8122, 1103, 9225));
  EXPECT_EQ(as_float(rounded_root(d)), 76142056.0f);
  // The root in double, stored as a double, then rounded again to float.
  const auto twice = static_cast<float>(reference::as_double(std::sqrt(static_cast<double>(d))));
  EXPECT_EQ(twice, 76142064.0f);
}

TEST(RoundedRoot, RoundsTheExactRadicand) {
  EXPECT_EQ(as_float(rounded_root(round_to_double(radicand(-30011, -28730, 1281)))), 863857024.0f);
  const double a = -30011, b = -28730, c = 1281;
  const double in_double = a * a * b * b + c * c + b * b * c * c + a * a + c * c * a * a + b * b;
  EXPECT_EQ(as_float(rounded_root(static_cast<std::uint64_t>(in_double))), 863856960.0f);
}

TEST(RoundedRoot, BracketsTheRootForSampledRadicands) {
  std::mt19937_64 gen(1);
  for (int i = 0; i != 300'000; ++i) {
    const std::uint64_t d = gen() >> (1 + gen() % 63);
    const float got = as_float(rounded_root(d));
    ASSERT_TRUE(reference::is_rounded_root(d, got)) << d << ": " << reference::hex(got);
  }
}

TEST(RoundedDifference, RoundsTheExactDifferenceOnce) {
  const auto difference = [](float x, float y) { return as_float(rounded_difference(single(x), single(y))); };
  // 2^24 + 1 is halfway between two floats: the even one wins.
  EXPECT_EQ(difference(1.0f, -16777216.0f), 16777216.0f);
  EXPECT_EQ(difference(3.0f, -16777216.0f), 16777220.0f);
  EXPECT_EQ(difference(0.0f, 0.0f), 0.0f);
  EXPECT_FALSE(std::signbit(difference(5.0f, 5.0f)));
  EXPECT_EQ(difference(-32768.0f, 1859775360.0f), -1859808128.0f);

  std::mt19937 gen(3);
  std::uniform_int_distribution<int> small(-32768, 32767);
  std::uniform_real_distribution<float> root(1.0f, 1.86e9f);
  for (int i = 0; i != 200'000; ++i) {
    const auto x = static_cast<float>(small(gen));
    const float y = std::ldexp(root(gen), -static_cast<int>(gen() % 30));
    if (y < 1.0f) continue;
    const float want = reference::rounded_difference(x, y);
    const float got = difference(x, y);
    ASSERT_EQ(reference::bits(got), reference::bits(want)) << x << " - " << reference::hex(y);
  }
}

TEST(Evaluate, ResultsStayInTheirRanges) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (int i = 0; i != 100'000; ++i) {
    const auto a = static_cast<std::int16_t>(any(gen));
    const auto b = static_cast<std::int16_t>(any(gen));
    const auto c = static_cast<std::int16_t>(any(gen));
    const Results r = evaluate(a, b, c);
    const float t2 = as_float(r.t2);
    const float t = as_float(r.t);
    ASSERT_TRUE(reference::is_rounded_root(reference::rounded_radicand(a, b, c), t2)) << a << ' ' << b << ' ' << c;
    ASSERT_GE(t2, 0.0f);
    ASSERT_LE(t2, 1859775360.0f);
    ASSERT_GE(t, -1859808128.0f);
    ASSERT_LE(t, 32767.0f);
    ASSERT_FALSE(std::signbit(t) && t == 0.0f);
  }
}

}  // namespace
