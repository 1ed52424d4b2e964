#include "core/fixed.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>

#include "core_cases.hpp"
#include "reference.hpp"
#include "text.hpp"

namespace {

using Case = cases::Text;

}  // namespace

// How gtest names a row of the shared tables.
namespace cases {
std::ostream& operator<<(std::ostream& os, const Text& row) { return os << reference::hex(row.value); }
}  // namespace cases

namespace {

class FixedText : public testing::TestWithParam<Case> {};

TEST_P(FixedText, HasSixDecimals) { EXPECT_EQ(fixed_text(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Values, FixedText, testing::ValuesIn(cases::plain_texts));

INSTANTIATE_TEST_SUITE_P(RoundsTiesToEven, FixedText, testing::ValuesIn(cases::tied_texts));

// The C library's %.6f, in the C locale, as the independent check.
TEST(FixedText, AgreesWithTheCLibrary) {
  std::mt19937 gen(5);
  for (int i = 0; i != 500'000; ++i) {
    // Any float below 2^64 in magnitude, every exponent alike.
    const std::uint32_t sign = gen() & 0x8000'0000u;
    const std::uint32_t field = static_cast<std::uint32_t>(gen() % 191);
    const std::uint32_t bits = sign | field << 23 | (gen() & 0x7F'FFFFu);
    const float v = std::bit_cast<float>(bits);
    ASSERT_EQ(fixed_text(v), printf_text(v)) << reference::hex(v);
  }
}

}  // namespace
