#include "fixed.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>

#include "reference.hpp"
#include "text.hpp"

namespace {

struct Case {
  float value;
  const char* text;
};

std::ostream& operator<<(std::ostream& os, const Case& row) { return os << reference::hex(row.value); }

class FixedText : public testing::TestWithParam<Case> {};

TEST_P(FixedText, HasSixDecimals) { EXPECT_EQ(fixed_text(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Values, FixedText,
                         testing::Values(Case{0.0f, "0.000000"}, Case{0.5f, "0.500000"}, Case{-0.5f, "-0.500000"},
                                         Case{22.0f, "22.000000"}, Case{-5536.0f, "-5536.000000"},
                                         Case{0x1.fbfbf8p+2f, "7.937254"},  // sqrt(63)
                                         Case{1859775360.0f, "1859775360.000000"},
                                         Case{-1859808128.0f, "-1859808128.000000"},
                                         Case{0x1p63f, "9223372036854775808.000000"},
                                         // Just under one: the rounding carries into the integer part.
                                         Case{0x1.fffffep-1f, "1.000000"}, Case{0x1p-20f, "0.000001"},
                                         Case{0x1p-21f, "0.000000"}, Case{0x1p-149f, "0.000000"}));

INSTANTIATE_TEST_SUITE_P(RoundsTiesToEven, FixedText,
                         testing::Values(Case{38972.0078125f, "38972.007812"}, Case{65536.0234375f, "65536.023438"},
                                         Case{-35044.0078125f, "-35044.007812"}, Case{0.0078125f, "0.007812"},
                                         Case{0.0234375f, "0.023438"}, Case{1.0f / 64 + 1.0f / 128, "0.023438"},
                                         // 2^-7 * 5 = 0.0390625: 39062.5 millionths, down to even.
                                         Case{0.0390625f, "0.039062"}));

TEST(FixedText, IgnoresTheRoundingMode) {
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const std::string tie = fixed_text(38972.0078125f);
    const std::string other = fixed_text(0x1.fbfbf8p+2f);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(tie, "38972.007812") << "mode " << mode;
    EXPECT_EQ(other, "7.937254") << "mode " << mode;
  }
}

// A decimal comma in the user's locale changes nothing.
TEST(FixedText, IgnoresTheLocale) {
  const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
  bool comma = false;
  for (const char* name : names) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    comma = comma || *std::localeconv()->decimal_point == ',';
    EXPECT_EQ(fixed_text(38972.0078125f), "38972.007812") << name;
  }
  std::setlocale(LC_NUMERIC, "C");
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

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
