#include "core/fixed.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(ABCEVAL_BY_VECTORS)
#include "cli/digits_by_vectors.hpp"
#endif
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

// Any float below 2^64 in magnitude, every exponent alike: what a text may
// be asked of.
float any_float_below_2_64(std::mt19937& gen) {
  const std::uint32_t sign = gen() & 0x8000'0000u;
  const std::uint32_t field = static_cast<std::uint32_t>(gen() % 191);
  return std::bit_cast<float>(static_cast<std::uint32_t>(sign | field << 23 | (gen() & 0x7F'FFFFu)));
}

// The C library's %.6f, in the C locale, as the independent check.
TEST(FixedText, AgreesWithTheCLibrary) {
  std::mt19937 gen(5);
  for (int i = 0; i != 500'000; ++i) {
    const float v = any_float_below_2_64(gen);
    ASSERT_EQ(fixed_text(v), printf_text(v)) << reference::hex(v);
  }
}

#if defined(ABCEVAL_BY_WORDS)
// The inline form of a whole value below 2^32, a 64-bit machine's, against
// the form for any value, which the other builds take for it: every whole
// value below 2^17, each power of two, and a sample of every width above.
TEST(FixedText, InlineAndInFullAgreeOnWholeValues) {
  std::vector<float> values;
  for (std::uint32_t n = 0; n != 1u << 17; ++n) values.push_back(static_cast<float>(n));
  for (int k = 0; k != 64; ++k) values.push_back(std::ldexp(1.0f, k));
  std::mt19937 gen(9);
  for (int i = 0; i != 200'000; ++i) {
    values.push_back(std::ldexp(static_cast<float>(gen() >> 8), static_cast<int>(gen() % 41) - 23));
  }
  char inline_text[abceval::fixed_max];
  char full_text[abceval::fixed_max];
  for (const float value : values) {
    for (const float v : {value, -value}) {
      const abceval::Single bits{std::bit_cast<std::uint32_t>(v)};
      const std::size_t n = abceval::fixed(bits, inline_text);
      ASSERT_EQ(std::string(inline_text, n), std::string(full_text, abceval::fixed_in_full(bits, full_text))) << v;
    }
  }
}
#endif

// The sweep's reference against printf itself, on every kind of value the
// sweep's texts can take and on the shared tables' values.
TEST(LibraryText, IsTheCLibrarysText) {
  std::mt19937 gen(7);
  for (int i = 0; i != 500'000; ++i) {
    const float v = any_float_below_2_64(gen);
    ASSERT_EQ(library_text(v), printf_text(v)) << reference::hex(v);
  }
  for (const auto& row : cases::plain_texts) EXPECT_EQ(library_text(row.value), printf_text(row.value));
  for (const auto& row : cases::tied_texts) EXPECT_EQ(library_text(row.value), printf_text(row.value));
}

}  // namespace

namespace {

std::string exact_text(float v) {
  char out[abceval::exact_max];
  return {out, abceval::exact(abceval::Single{std::bit_cast<std::uint32_t>(v)}, out)};
}

// Every decimal the value has, at least six: each row's value is exact in
// binary32, and its text is its decimal expansion.
TEST(ExactText, HasEveryDecimalAndAtLeastSix) {
  const std::pair<float, const char*> rows[] = {
      {0.0f, "0.000000"},
      {22.0f, "22.000000"},
      {-0.5f, "-0.500000"},
      {7.9372539520263671875f, "7.9372539520263671875"},
      {38972.0078125f, "38972.0078125"},
      {0x1p-23f, "0.00000011920928955078125"},  // 23 decimals, the most
      {0x1.9p-19f, "0.00000298023223876953125"},
      {-0x1.fffffep+7f, "-255.9999847412109375"},
      {1859775360.0f, "1859775360.000000"},
      {-1859808128.0f, "-1859808128.000000"},
      {0x1.fffffep+31f, "4294967040.000000"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(exact_text(value), text) << reference::hex(value);
}

}  // namespace

namespace {

using Writer = std::size_t (*)(std::uint32_t, char*);

// The program's writer, and each of its two forms where this build has it.
const std::pair<const char*, Writer> writers[] = {
    {"decimal_digits", abceval::decimal_digits},
    {"decimal_digits_by_pairs", abceval::decimal_digits_by_pairs},
#if defined(ABCEVAL_BY_WORDS)
    {"decimal_digits_by_words", abceval::decimal_digits_by_words},
#endif
};

std::string digits_text(Writer write, std::uint32_t n) {
  // The room may be written past the count; the bytes past the room stay
  // as they were: '#' marks them.
  char out[abceval::digits_room + 8];
  for (char& ch : out) ch = '#';
  const std::size_t count = write(n, out);
  if (count > abceval::digits_room) return "a count past the room";
  for (std::size_t i = abceval::digits_room; i != sizeof out; ++i) {
    if (out[i] != '#') return "wrote past its room";
  }
  return {out, count};
}

std::string printf_digits(std::uint32_t n) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
  return {text, static_cast<std::size_t>(length)};
}

// The count of digits changes only at a power of ten, and the first count
// taken from the bit width only at a power of two: both sides of each are
// checked, so the count is right for every 32-bit value. The digits
// themselves are checked on both sides of each, at each split (10^4 and
// 10^8) and in a sample of every width, against the C library's %u.
TEST(DecimalDigits, AgreeWithTheCLibraryAtEverySwitchPointAndASample) {
  std::vector<std::uint32_t> values = {0, 0xFFFF'FFFFu};
  for (int k = 0; k != 32; ++k) {
    const std::uint32_t p = std::uint32_t{1} << k;
    values.insert(values.end(), {p - 1, p, p + 1});
  }
  for (std::uint64_t p = 1; p <= 0xFFFF'FFFFu; p *= 10) {
    const auto q = static_cast<std::uint32_t>(p);
    values.insert(values.end(), {q - 1, q, q + 1});
  }
  std::mt19937 gen(11);
  for (int i = 0; i != 200'000; ++i) values.push_back(static_cast<std::uint32_t>(gen() >> (gen() % 32)));
  for (const auto& [name, write] : writers) {
    for (const std::uint32_t n : values) ASSERT_EQ(digits_text(write, n), printf_digits(n)) << name << " " << n;
  }
  // The writer of the values read, for those below 10^8.
  for (const std::uint32_t n : values) {
    if (n < 100'000'000u) {
      ASSERT_EQ(digits_text(abceval::short_decimal_digits, n), printf_digits(n)) << n;
    }
  }
}

#if defined(ABCEVAL_BY_VECTORS)

// Eight digits as bytes, the first the lowest, one digit at a time.
std::uint64_t eight_digits_one_by_one(std::uint32_t u) {
  std::uint64_t word = 0;
  for (int i = 0; i != 8; ++i, u /= 10) word |= std::uint64_t{'0' + u % 10} << (8 * (7 - i));
  return word;
}

TEST(EightDigitsTwice, EveryValueInEitherHalf) {
  // Every value below 10^8 in the first half, and with it in the second
  // every value again, counted down: each half meets each value.
  for (std::uint32_t u = 0; u != 100'000'000u; ++u) {
    const std::uint32_t v = 99'999'999u - u;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    abceval::eight_digits_twice(u, v, a, b);
    if (a != eight_digits_one_by_one(u) || b != eight_digits_one_by_one(v)) {
      FAIL() << u << " and " << v << ": " << std::hex << a << " " << b;
    }
  }
}

#endif

}  // namespace
