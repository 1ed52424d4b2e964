#include "core/read_values.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "core_cases.hpp"

using abceval::ByteSource;
using abceval::read_values;
using abceval::Values;

namespace {

Values read_text(const std::string& text) {
  ByteSource in(text.data(), text.size());
  return read_values(in);
}

using NumberCase = cases::Number;

}  // namespace

// How gtest names a row of the shared tables.
namespace cases {
std::ostream& operator<<(std::ostream& os, const Number& row) { return os << '"' << row.text << '"'; }
}  // namespace cases

namespace {

class NarrowsOneNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(NarrowsOneNumber, ToItsSixteenBitValue) {
  const NumberCase& row = GetParam();
  const Values v = read_text(row.text);
  EXPECT_EQ(v.count, 1) << row.text;
  EXPECT_EQ(v.a, row.value) << row.text;
}

INSTANTIATE_TEST_SUITE_P(WrapsToSixteenBits, NarrowsOneNumber, testing::ValuesIn(cases::wrapping_numbers));

INSTANTIATE_TEST_SUITE_P(SaturatesPastThirtyTwoBits, NarrowsOneNumber, testing::ValuesIn(cases::saturating_numbers));

struct ReadCase {
  const char* name;
  std::string text;
  int count;
  int a, b, c;
  int next;  // the byte the reading leaves unread, -1 for none
};

std::ostream& operator<<(std::ostream& os, const ReadCase& row) { return os << row.name; }

class ReadsValues : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsValues, CountsValuesAndLeavesTheRest) {
  const ReadCase& row = GetParam();
  ByteSource in(row.text.data(), row.text.size());
  const Values v = read_values(in);
  EXPECT_EQ(v.count, row.count);
  EXPECT_EQ(v.a, row.a);
  EXPECT_EQ(v.b, row.b);
  EXPECT_EQ(v.c, row.c);
  EXPECT_EQ(in.get(), row.next);
}

INSTANTIATE_TEST_SUITE_P(
    StopsWhereTheRulesSay, ReadsValues,
    testing::Values(
        ReadCase{"OneLine", "1 2 3\n", 3, 1, 2, 3, '\n'}, ReadCase{"ThreeLines", "1\n2\n3\n", 3, 1, 2, 3, '\n'},
        ReadCase{"EveryBlank", " \t\n\v\f\r1 \t\n\v\f\r2 \t\n\v\f\r3", 3, 1, 2, 3, -1},
        ReadCase{"EndRightAfterDigits", "4 5 6", 3, 4, 5, 6, -1},
        ReadCase{"RestOfLineUnread", "1 2 3 junk\n", 3, 1, 2, 3, ' '},
        ReadCase{"NothingAfterThird", "1 2 3 4", 3, 1, 2, 3, ' '},
        ReadCase{"SignsEndNumbers", "1-2+3", 3, 1, -2, 3, -1}, ReadCase{"Empty", "", 0, 0, 0, 0, -1},
        ReadCase{"OnlyBlanks", "  \n", 0, 0, 0, 0, -1}, ReadCase{"EndsAfterTwo", "7 8\n", 2, 7, 8, 0, -1},
        // 0x10 reads as zero: the x ends it and then cannot start a number.
        ReadCase{"HexIsNotRead", "0x10 2 3", 1, 0, 0, 0, 'x'}, ReadCase{"LetterStops", "1 a 3", 1, 1, 0, 0, 'a'},
        ReadCase{"SignWithoutDigit", "1 - 3", 1, 1, 0, 0, ' '}, ReadCase{"SignAtEnd", "1 2 +", 2, 1, 2, 0, -1},
        ReadCase{"SignBeforeLineEnd", "1 2 -\n5", 2, 1, 2, 0, '\n'}, ReadCase{"TwoSigns", "--1", 0, 0, 0, 0, '-'},
        ReadCase{"DecimalPoint", "1.5 2 3", 1, 1, 0, 0, '.'},
        // Bytes of 80h and above are not blanks, whatever a locale says.
        ReadCase{"NoBreakSpaceIsNotBlank",
                 "\xA0"
                 "1 2 3",
                 0, 0, 0, 0, 0xA0},
        ReadCase{"NextLineIsNotBlank",
                 "1 \x85"
                 "2 3",
                 1, 1, 0, 0, 0x85},
        ReadCase{"NulIsNotBlank", std::string("1\0 2 3", 6), 1, 1, 0, 0, 0}),
    [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

// Hands out a number of ten million digits in small pieces, as a pipe
// would: the reading must take every digit as part of the one value.
struct ManyDigits {
  long left;
  bool tail_done = false;
  unsigned char chunk[61] = {};

  static abceval::Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int&) {
    auto& d = *static_cast<ManyDigits*>(self);
    static const char tail[] = " 2 3\n";
    if (d.left > 0) {
      const long n = std::min<long>(d.left, sizeof d.chunk);
      std::memset(d.chunk, '9', sizeof d.chunk);
      d.left -= n;
      first = d.chunk;
      last = d.chunk + n;
      return abceval::Read::bytes;
    }
    if (d.tail_done) return abceval::Read::end;
    d.tail_done = true;
    first = reinterpret_cast<const unsigned char*>(tail);
    last = first + sizeof tail - 1;
    return abceval::Read::bytes;
  }
};

TEST(ReadsLongNumbers, EveryDigitBelongsToOneValue) {
  ManyDigits digits{10'000'000};
  ByteSource in(&ManyDigits::refill, &digits);
  const Values v = read_values(in);
  EXPECT_EQ(v.count, 3);
  EXPECT_EQ(v.a, -1);
  EXPECT_EQ(v.b, 2);
  EXPECT_EQ(v.c, 3);
}

}  // namespace
