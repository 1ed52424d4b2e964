#include "core/read_values.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <utility>
#include <random>

#include "core_cases.hpp"
#include "pieces.hpp"

using abceval::ByteSource;
using abceval::read_values;
using abceval::Values;
using testing_pieces::name;
using testing_pieces::Pieces;
using testing_pieces::Serving;
using testing_pieces::servings;

namespace {

using NumberCase = cases::Number;

}  // namespace

// How gtest names a row of the shared tables.
namespace cases {
std::ostream& operator<<(std::ostream& os, const Number& row) { return os << '"' << row.text << '"'; }
}  // namespace cases

namespace {

class NarrowsOneNumber : public testing::TestWithParam<NumberCase> {};

// Each number alone, and followed by a blank in the same refill, where the
// whole is scanned in place.
TEST_P(NarrowsOneNumber, ToItsSixteenBitValue) {
  const NumberCase& row = GetParam();
  for (const char* after : {"", " "}) {
    for (const Serving serving : servings) {
      Pieces p(std::string(row.text) + after, serving);
      ByteSource in(&Pieces::refill, &p);
      const Values v = read_values(in);
      EXPECT_EQ(v.count, 1) << row.text << ", " << name(serving);
      EXPECT_EQ(v.a, row.value) << row.text << ", " << name(serving);
    }
  }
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
  for (const Serving serving : servings) {
    Pieces p(row.text, serving);
    ByteSource in(&Pieces::refill, &p);
    const Values v = read_values(in);
    EXPECT_EQ(v.count, row.count) << name(serving);
    EXPECT_EQ(v.a, row.a) << name(serving);
    EXPECT_EQ(v.b, row.b) << name(serving);
    EXPECT_EQ(v.c, row.c) << name(serving);
    EXPECT_EQ(in.get(), row.next) << name(serving);
  }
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

// A read that fails is never the end: where it cuts a number short, the
// number may have gone on, and is not read; a sign before it is no value.
struct FailedRead {
  const char* name;
  const char* text;  // the read after these bytes fails
  int count;
};

std::ostream& operator<<(std::ostream& os, const FailedRead& row) { return os << row.name; }

class FailedReads : public testing::TestWithParam<FailedRead> {};

TEST_P(FailedReads, AreSaidAndEndTheReading) {
  for (const Serving serving : servings) {
    Pieces p(GetParam().text, serving, EIO);
    ByteSource in(&Pieces::refill, &p);
    const Values v = read_values(in);
    EXPECT_EQ(v.count, GetParam().count) << name(serving);
    EXPECT_EQ(v.error, EIO) << name(serving);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReads,
                         testing::Values(FailedRead{"AtOnce", "", 0}, FailedRead{"AmongBlanks", "1 \n ", 1},
                                         FailedRead{"StraightAfterASign", "1 -", 1},
                                         FailedRead{"StraightAfterAPlus", "1 2 +", 2},
                                         FailedRead{"InsideANumber", "1 23", 1},
                                         FailedRead{"InsideTheThird", "1 2 3", 2},
                                         FailedRead{"InsideALongNumber", "1 2 -123456789012345678901234567890", 2}),
                         [](const testing::TestParamInfo<FailedRead>& row) { return std::string(row.param.name); });

// A batch's numbers: each a word of its own, up to a blank or the end. A
// word that begins like a number and goes on is none, and what the scan took
// of it is kept for the line that quotes it.
struct WordCase {
  const char* name;
  std::string text;
  abceval::Found found;
  int value;          // at Found::number
  std::string taken;  // at Found::other
  int next;           // the byte left unread, -1 for none
};

std::ostream& operator<<(std::ostream& os, const WordCase& row) { return os << row.name; }

class ScansWords : public testing::TestWithParam<WordCase> {};

TEST_P(ScansWords, ANumberIsAWordOfItsOwn) {
  const WordCase& row = GetParam();
  // Each serving; and, where the word does not end the input, the text with
  // blanks after it in one refill, where the scan in place takes eight
  // bytes at once.
  std::vector<std::pair<std::string, Serving>> ways;
  for (const Serving serving : servings) ways.emplace_back(row.text, serving);
  if (row.next != -1) ways.emplace_back(row.text + "         ", Serving::whole);
  for (const auto& [text, serving] : ways) {
    const std::string how = std::string(name(serving)) + (text.size() != row.text.size() ? ", blanks after" : "");
    Pieces p(text, serving);
    ByteSource in(&Pieces::refill, &p);
    if (text.size() != row.text.size()) {
      // The bytes read before the scan, as a scan before it leaves them.
      in.get();
      in.unget();
    }
    abceval::Lines lines = 0;
    abceval::Taken taken{};
    taken.size = 99;  // as a scan before this one may have left it
    const abceval::Scan scan = abceval::scan_number(in, lines, &taken);
    EXPECT_EQ(scan.found, row.found) << how;
    if (row.found == abceval::Found::number) {
      EXPECT_EQ(scan.value, row.value) << how;
    }
    if (row.found == abceval::Found::other) {
      EXPECT_EQ(std::string(taken.bytes, taken.size), row.taken) << how;
    }
    EXPECT_EQ(in.get(), row.next) << how;
  }
}

using abceval::Found;
const std::string twenty_five_digits = "1234567890123456789012345";

INSTANTIATE_TEST_SUITE_P(
    Table, ScansWords,
    testing::Values(
        WordCase{"EndedByABlank", "12 x", Found::number, 12, "", ' '},
        WordCase{"SevenDigits", "-1234567 ", Found::number, 10617, "", ' '},
        WordCase{"EightDigits", "+12345678\n", Found::number, 24910, "", '\n'},
        WordCase{"LeadingZeros", "0000000000042\t", Found::number, 42, "", '\t'},
        WordCase{"EndedByALineFeed", "-7\n", Found::number, -7, "", '\n'},
        WordCase{"EndedByTheEnd", "+40000", Found::number, -25536, "", -1},
        WordCase{"SaturatedAndEndedByABlank", "18446744073709551616\t", Found::number, -1, "", '\t'},
        WordCase{"GoingOnIntoAPoint", "3.5", Found::other, 0, "3", '.'},
        WordCase{"GoingOnIntoALetter", "-12x", Found::other, 0, "-12", 'x'},
        WordCase{"GoingOnIntoASign", "1-2", Found::other, 0, "1", '-'},
        WordCase{"GoingOnIntoACommaOfALine", "1,2,3\n", Found::other, 0, "1", ','},
        WordCase{"GoingOnIntoANoBreakSpace", "3\xc2\xa0" "4", Found::other, 0, "3", 0xC2},
        WordCase{"GoingOnIntoANul", std::string("5\0", 2), Found::other, 0, "5", 0},
        // Only the first 20 bytes are kept: all that a quoted word shows.
        WordCase{"LongDigitsGoingOn", twenty_five_digits + "x", Found::other, 0, twenty_five_digits.substr(0, 20), 'x'},
        WordCase{"ASignAlone", "- 1", Found::other, 0, "-", ' '},
        WordCase{"ASignAtTheEnd", "+", Found::other, 0, "+", -1},
        WordCase{"ASignBeforeALetter", "+x", Found::other, 0, "+", 'x'},
        WordCase{"NoSignNoDigit", " \n.5", Found::other, 0, "", '.'},
        WordCase{"Nothing", " \n ", Found::end, 0, "", -1}),
    [](const testing::TestParamInfo<WordCase>& row) { return std::string(row.param.name); });

#if defined(ABCEVAL_BY_WORDS)

// A triple at once, where it can be: the same values, lines and place in
// the input as three scans of a batch's numbers, or nothing taken.
struct Triple {
  bool taken;
  std::int16_t values[3];
  abceval::Lines at[3];
  abceval::Lines lines;
  int next;  // the byte after, -1 at the end
  abceval::ValueTexts texts;
  std::string row;  // what a row shows of the three, from texts.line
};

// A text's bytes in a heap block of their own size, handed over in one
// refill: a read past them is the sanitizers' error, not a NUL after a
// string.
struct Exact {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size;
  bool given = false;

  explicit Exact(const std::string& text) : bytes(new unsigned char[text.size()]), size(text.size()) {
    std::memcpy(bytes.get(), text.data(), size);
  }
  static abceval::Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int&) {
    auto& e = *static_cast<Exact*>(self);
    if (e.given || e.size == 0) return abceval::Read::end;
    e.given = true;
    first = e.bytes.get();
    last = first + e.size;
    return abceval::Read::bytes;
  }
};

Triple by_triple(const std::string& text) {
  Exact bytes(text);
  ByteSource in(&Exact::refill, &bytes);
  in.get();  // the refill, for the bytes to be there
  in.unget();
  Triple t{};
  t.lines = 5;
  t.taken = abceval::scan_triple(in, t.lines, t.values, t.at, &t.texts);
  t.next = in.get();
  return t;
}

// The first three words of a text, split at blanks.
std::vector<std::string> first_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : text + " ") {
    if (abceval::is_blank(static_cast<unsigned char>(ch))) {
      if (!word.empty() && words.size() != 3) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  return words;
}

Triple by_numbers(const std::string& text) {
  Pieces p(text, Serving::whole);
  ByteSource in(&Pieces::refill, &p);
  Triple t{};
  t.lines = 5;
  abceval::Taken taken;
  t.taken = true;
  for (int i = 0; i != 3; ++i) {
    const abceval::Scan scan = abceval::scan_number(in, t.lines, &taken);
    if (scan.found != Found::number) return {};
    t.values[i] = scan.value;
    t.at[i] = t.lines;
  }
  t.next = in.get();
  return t;
}

// A triple taken at once against three scans of numbers: where `got` took
// nothing, the input and the lines as they were; else the same values,
// lines and next byte. True where `got` took the triple and matched, for
// the caller to check its texts.
bool taken_as_by_numbers(const Triple& got, const std::string& text) {
  if (!got.taken) {
    EXPECT_EQ(got.lines, 5u) << text;
    EXPECT_EQ(got.next, text.empty() ? -1 : static_cast<unsigned char>(text[0])) << text;
    return false;
  }
  const Triple want = by_numbers(text);
  EXPECT_TRUE(want.taken) << text;
  if (!want.taken) return false;
  for (int i = 0; i != 3; ++i) {
    EXPECT_EQ(got.values[i], want.values[i]) << text;
    EXPECT_EQ(got.at[i], want.at[i]) << text;
  }
  EXPECT_EQ(got.lines, want.lines) << text;
  EXPECT_EQ(got.next, want.next) << text;
  return true;
}

void expect_as_by_numbers(const std::string& text) {
  const Triple got = by_triple(text);
  if (!taken_as_by_numbers(got, text)) return;
  // A word is given as its value's text exactly when it is that text.
  const std::vector<std::string> words = first_words(text);
  ASSERT_EQ(words.size(), 3u) << text;
  for (std::size_t i = 0; i != 3; ++i) {
    const std::string shown = std::to_string(got.values[i]);
    const auto size = got.texts.size[i];
    EXPECT_EQ(size != 0, words[i] == shown) << text << ", word " << i;
    if (size != 0) {
      char bytes[8];
      std::memcpy(bytes, &got.texts.bytes[i], 8);
      EXPECT_EQ(std::string(bytes, size), shown) << text << ", word " << i;
    }
  }
}

TEST(ScanTriple, TakesWhatThreeScansTakeOrNothing) {
  // Taken at once: whatever the signs, blanks and line feeds, up to seven
  // digits, with room for a word after each number.
  const char* const taken[] = {
      "1 2 3\n         ",          "-32768 +32767 -0\n         ", "\n\n 12\t-7\r\n\v99 \f        ",
      "1234567 7654321 -1000000         ", "0 0 0 x.......", "32767 32768 -32769         ",
      "007 -00 -0012         ",
  };
  for (const char* text : taken) {
    EXPECT_TRUE(by_triple(text).taken) << text;
    expect_as_by_numbers(text);
  }
  // Left to the scans: eight digits or more, a word that goes on, a sign
  // alone, the end of the bytes too near, no number at all.
  const char* const left[] = {
      "12345678 1 2         ", "1 2 3x         ", "1 - 3         ", "1 2 3", "1 2 3 ", "x 1 2 3         ",
      "1 2.5 3         ",      "",               "1 2\n\n\n\n\n\n\n\n3",
  };
  for (const char* text : left) {
    EXPECT_FALSE(by_triple(text).taken) << text;
    expect_as_by_numbers(text);
  }
  // And words of every shape, against the scans.
  std::mt19937 gen(13);
  const std::string bytes = "0123456789-+ \n\t\r\v\fx.";
  int times_taken = 0;
  for (int i = 0; i != 50'000; ++i) {
    std::string text;
    for (int words = 0; words != 4; ++words) {
      text += " \n\t"[gen() % 3];
      if (gen() % 3 == 0) text += "-+"[gen() % 2];
      for (auto d = gen() % 10; d != 0; --d) text += static_cast<char>('0' + gen() % 10);
      if (gen() % 8 == 0) text += bytes[gen() % bytes.size()];
    }
    times_taken += by_triple(text).taken ? 1 : 0;
    expect_as_by_numbers(text);
  }
  EXPECT_GT(times_taken, 500);
}

#if defined(ABCEVAL_BY_VECTORS)

Triple by_vectors(const std::string& text) {
  Exact bytes(text);
  ByteSource in(&Exact::refill, &bytes);
  in.get();  // the refill, for the bytes to be there
  in.unget();
  Triple t{};
  t.lines = 5;
  t.taken = abceval::scan_triple_by_vectors(in, t.lines, t.values, t.at, t.texts);
  t.next = in.get();
  if (t.taken) {
    // What a row copies of the line, its three blanks made tabs, taken
    // while the bytes are there.
    std::string row(reinterpret_cast<const char*>(t.texts.line), t.texts.end[2] + 1);
    for (const unsigned end : t.texts.end) row[end] = '\t';
    t.row = row;
  }
  return t;
}

void expect_vectors_as_by_numbers(const std::string& text) {
  const Triple got = by_vectors(text);
  if (!taken_as_by_numbers(got, text)) return;
  // Taken only where each word is its value's text: the row begins with
  // those texts, a tab after each.
  const std::vector<std::string> words = first_words(text);
  ASSERT_EQ(words.size(), 3u) << text;
  std::string shown;
  for (int i = 0; i != 3; ++i) {
    EXPECT_EQ(words[static_cast<std::size_t>(i)], std::to_string(got.values[i])) << text;
    shown += std::to_string(got.values[i]) + "\t";
  }
  EXPECT_EQ(got.row, shown) << text;
}

TEST(ScanTripleByVectors, TakesALineOfTheValuesTextsOrNothing) {
  // Every byte the line and a row's copy of it may reach (64 from the
  // triple's first blank), and no more: a byte fewer and none is taken.
  const std::string reach(64, ' ');
  const struct {
    const char* text;
    bool taken;
  } lines[] = {
      {"1 2 3\n", true},
      {"\n-32768 32767 -1\n", true},
      {"\r\n0 -7 12345\r\n", true},
      {"  \t9\t-9\v0\f", true},
      {"\n\v\n4 5 6", false},             // two line ends before it
      {"1  2 3", false},                  // two blanks between
      {"1\n2 3", false},                  // a line end between
      {"+1 2 3", false},                  // a "+"
      {"1 012 3", false},                 // a leading zero
      {"1 2 -0", false},                  // "-0"
      {"1 32768 3", false},               // wraps
      {"-32769 1 3", false},              // wraps
      {"123456 1 3", false},              // six digits
      {"1 - 3", false},                   // a sign alone
      {"1 2- 3", false},                  // a sign within
      {"1 2 3.5", false},                 // no number
      {"x 1 2 3", false},                 // no number
      {"1234567890123456 1234567 1", false},  // not within the 32 bytes looked at
  };
  for (const auto& line : lines) {
    const std::string text = std::string(line.text) + reach;
    EXPECT_EQ(by_vectors(text).taken, line.taken) << line.text;
    expect_vectors_as_by_numbers(text);
  }
  EXPECT_TRUE(by_vectors("7 8 9" + reach.substr(5)).taken);
  EXPECT_FALSE(by_vectors("7 8 9" + reach.substr(6)).taken);
  // And words of every shape, against the scans.
  std::mt19937 gen(29);
  const std::string bytes = "0123456789-+ \n\t\r\v\fx.";
  int times_taken = 0;
  for (int i = 0; i != 50'000; ++i) {
    std::string text;
    for (int words = 0; words != 4; ++words) {
      text += " \n\t"[gen() % 3];
      if (gen() % 4 == 0) text += " \r"[gen() % 2];
      if (gen() % 3 == 0) text += "-+"[gen() % 2];
      for (auto d = gen() % 7; d != 0; --d) text += static_cast<char>('0' + gen() % 10);
      if (gen() % 8 == 0) text += bytes[gen() % bytes.size()];
    }
    text += reach;
    times_taken += by_vectors(text).taken ? 1 : 0;
    expect_vectors_as_by_numbers(text);
  }
  EXPECT_GT(times_taken, 500);
}

#endif

#endif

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
