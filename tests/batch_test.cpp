// The batch loop, its error lines and the quoted word, called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.hpp"
#include "cli/quote.hpp"
#include "pieces.hpp"
#include "ucd.hpp"

using namespace abceval;

namespace {

using testing_pieces::Pieces;
using testing_pieces::Serving;

struct QuotedCase {
  const char* name;
  std::string input;  // the word, and what follows it
  std::string shown;
  std::string rest;   // what stays unread after it
  bool cut = false;   // the word went on past what is shown
  Charset charset = Charset::utf8;
};

std::ostream& operator<<(std::ostream& os, const QuotedCase& row) { return os << row.name; }

class QuoteWord : public testing::TestWithParam<QuotedCase> {};

// Every piece size, so that a character split across two refills is met.
TEST_P(QuoteWord, ShowsPrintableTextAndEscapesTheRest) {
  for (const std::size_t piece : std::initializer_list<std::size_t>{1, 2, 3, 7, 4096}) {
    Pieces p(GetParam().input, piece);
    ByteSource in(&Pieces::refill, &p);
    char room[quoted_room];
    const Quoted quoted = quote_word(in, "", GetParam().charset, room);
    EXPECT_EQ(std::string(quoted.text), GetParam().shown) << "pieces of " << piece;
    EXPECT_EQ(quoted.cut, GetParam().cut) << "pieces of " << piece;
    std::string rest;
    for (int byte = in.get(); byte >= 0; byte = in.get()) rest += static_cast<char>(byte);
    EXPECT_EQ(rest, GetParam().rest) << "pieces of " << piece;
  }
}

const std::string a19(19, 'a');

std::string repeat(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i != times; ++i) s += text;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuoteWord,
    testing::Values(
        QuotedCase{"ascii_up_to_a_blank", "abc def", "abc", " def"},
        QuotedCase{"up_to_a_line_feed", "x\ny", "x", "\ny"},
        QuotedCase{"to_the_end", "x", "x", ""},
        QuotedCase{"c0_controls", std::string("\x01\x1b[2J\0", 6), "\\x01\\x1b[2J\\x00", ""},
        QuotedCase{"del", "a\x7f", "a\\x7f", ""},
        QuotedCase{"utf8_that_prints", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9", " \xe2\x82\xac"},
        QuotedCase{"four_bytes_that_print", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", ""},
        // C1 controls: as UTF-8 (U+009B) and as a lone byte, malformed.
        QuotedCase{"c1_as_utf8", "\xc2\x9b" "2J", "\\xc2\\x9b2J", ""},
        QuotedCase{"c1_as_a_byte", "\x9b" "2J", "\\x9b2J", ""},
        QuotedCase{"u_0085_next_line", "\xc2\x85", "\\xc2\\x85", ""},
        QuotedCase{"c1_last", "\xc2\x9f", "\\xc2\\x9f", ""},
        QuotedCase{"after_c1_prints", "\xc2\xa1", "\xc2\xa1", ""},
        // Characters that look like a blank: the space separators.
        QuotedCase{"no_break_space", "\xc2\xa0", "\\xc2\\xa0", ""},
        QuotedCase{"ideographic_space", "\xe3\x80\x80" "a", "\\xe3\\x80\\x80a", ""},
        QuotedCase{"narrow_no_break_space", "\xe2\x80\xaf", "\\xe2\\x80\\xaf", ""},
        // Ignorable characters that print nothing: Hangul fillers,
        // variation selectors, the reserved U+2065 and U+E0000.
        QuotedCase{"hangul_filler", "\xe3\x85\xa4", "\\xe3\\x85\\xa4", ""},
        QuotedCase{"hangul_choseong_filler", "\xe1\x85\x9f", "\\xe1\\x85\\x9f", ""},
        QuotedCase{"halfwidth_hangul_filler", "\xef\xbe\xa0", "\\xef\\xbe\\xa0", ""},
        QuotedCase{"variation_selector_16", "\xef\xb8\x8f", "\\xef\\xb8\\x8f", ""},
        QuotedCase{"variation_selector_256", "\xf3\xa0\x87\xaf", "\\xf3\\xa0\\x87\\xaf", ""},
        QuotedCase{"combining_grapheme_joiner", "\xcd\x8f", "\\xcd\\x8f", ""},
        QuotedCase{"reserved_u_2065", "\xe2\x81\xa5", "\\xe2\\x81\\xa5", ""},
        QuotedCase{"reserved_u_e0000", "\xf3\xa0\x80\x80", "\\xf3\\xa0\\x80\\x80", ""},
        QuotedCase{"after_the_ignorables_prints", "\xf3\xa1\x80\x80", "\xf3\xa1\x80\x80", ""},
        // Characters that print nothing or turn the text around.
        QuotedCase{"soft_hyphen", "\xc2\xad", "\\xc2\\xad", ""},
        QuotedCase{"byte_order_mark", "\xef\xbb\xbf" "1 2", "\\xef\\xbb\\xbf1", " 2"},
        QuotedCase{"zero_width_space", "a\xe2\x80\x8b" "b", "a\\xe2\\x80\\x8bb", ""},
        QuotedCase{"right_to_left_override", "\xe2\x80\xae" "cba", "\\xe2\\x80\\xaecba", ""},
        QuotedCase{"line_separator", "\xe2\x80\xa8", "\\xe2\\x80\\xa8", ""},
        QuotedCase{"paragraph_separator", "\xe2\x80\xa9", "\\xe2\\x80\\xa9", ""},
        QuotedCase{"arabic_letter_mark", "\xd8\x9c", "\\xd8\\x9c", ""},
        QuotedCase{"tag_character", "\xf3\xa0\x80\x81", "\\xf3\\xa0\\x80\\x81", ""},
        QuotedCase{"hieroglyph_format_control_of_15_0", "\xf0\x93\x90\xbf", "\\xf0\\x93\\x90\\xbf", ""},
        QuotedCase{"after_the_last_range_prints", "\xf0\x93\x91\x80", "\xf0\x93\x91\x80", ""},
        // Malformed UTF-8: each byte of it escaped, what follows read afresh.
        QuotedCase{"lone_continuation", "\x80" "a", "\\x80a", ""},
        QuotedCase{"cut_short", "\xe2\x82" "a", "\\xe2\\x82a", ""},
        QuotedCase{"cut_short_by_the_end", "\xe2\x82", "\\xe2\\x82", ""},
        QuotedCase{"cut_short_by_a_blank", "\xe2\x82 x", "\\xe2\\x82", " x"},
        QuotedCase{"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf", ""},
        QuotedCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", ""},
        QuotedCase{"past_u_10ffff", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", ""},
        QuotedCase{"f5_and_ff", "\xf5\xff", "\\xf5\\xff", ""},
        // At most 20 characters, each written as itself or as its escape.
        QuotedCase{"twenty_characters", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", "uvwxyz", true},
        // Twenty that end the word are all of it: not cut.
        QuotedCase{"twenty_characters_then_a_blank", "abcdefghijklmnopqrst u", "abcdefghijklmnopqrst", " u"},
        QuotedCase{"twenty_characters_then_the_end", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst", ""},
        QuotedCase{"a_character_across_the_20th_byte", a19 + "\xc3\xa9" "b", a19 + "\xc3\xa9", "b", true},
        QuotedCase{"twenty_two_byte_characters", repeat("\xc3\xa9", 21), repeat("\xc3\xa9", 20), "\xc3\xa9", true},
        QuotedCase{"twenty_control_bytes", std::string(25, '\x01'), repeat("\\x01", 20), std::string(5, '\x01'), true},
        // The most room any input takes: 20 invisible characters of 4 bytes.
        QuotedCase{"twenty_four_byte_invisibles", repeat("\xf3\xa0\x80\x81", 21), repeat("\\xf3\\xa0\\x80\\x81", 20),
               "\xf3\xa0\x80\x81", true},
        // The second byte of a malformed pair is past the twentieth: cut.
        QuotedCase{"malformed_bytes_count_one_each", a19 + "\xe2\x82" "a", a19 + "\\xe2", "a", true},
        QuotedCase{"malformed_bytes_to_the_twentieth", a19 + "\xe2 a", a19 + "\\xe2", " a"},
        // A code page's console: bytes 80h..FFh are characters of it.
        QuotedCase{"code_page_high_bytes", "\x9b\xe2\x80\xae\xff", "\x9b\xe2\x80\xae\xff", "", false, Charset::code_page},
        QuotedCase{"code_page_controls", "\x1b\x7f", "\\x1b\\x7f", "", false, Charset::code_page},
        QuotedCase{"code_page_cut_by_bytes", a19 + "\xc3\xa9", a19 + "\xc3", "\xa9", true, Charset::code_page}),
    [](const testing::TestParamInfo<QuotedCase>& row) { return std::string(row.param.name); });

TEST(QuoteWord, BeginsWithWhatTheScanTook) {
  struct Case {
    const char* taken;
    bool taken_more;  // the scan took more than it kept
    const char* input;
    const char* shown;
    bool cut;
    const char* rest;
  };
  const Case cases[] = {
      {"+", false, "x y", "+x", false, " y"},
      {"-12", false, ".5\n", "-12.5", false, "\n"},
      {"3", false, "\xc2\xa0" "4", "3\\xc2\\xa04", false, ""},
      // Twenty taken are all that is shown; the byte after them tells
      // whether the word was cut, and stays unread.
      {"12345678901234567890", false, "x", "12345678901234567890", true, "x"},
      {"12345678901234567890", false, " x", "12345678901234567890", false, " x"},
      {"12345678901234567890", false, "", "12345678901234567890", false, ""},
      // Digits taken past the twenty the scan keeps: cut, whatever follows.
      {"12345678901234567890", true, " x", "12345678901234567890", true, " x"},
      {"1234567890123456789", false, "\xe2\x80\xae" "x", "1234567890123456789\\xe2\\x80\\xae", true, "x"},
  };
  for (const Case& c : cases) {
    ByteSource in(c.input, std::strlen(c.input));
    char room[quoted_room];
    const Quoted quoted = quote_word(in, c.taken, Charset::utf8, room, c.taken_more);
    EXPECT_EQ(std::string(quoted.text), c.shown) << c.taken << c.input;
    EXPECT_EQ(quoted.cut, c.cut) << c.taken << c.input;
    std::string rest;
    for (int byte = in.get(); byte >= 0; byte = in.get()) rest += static_cast<char>(byte);
    EXPECT_EQ(rest, c.rest) << c.taken << c.input;
  }
}

// An argument is quoted whole, blanks and all: a space stands as itself,
// the other blanks are controls; past twenty characters it is cut.
TEST(QuoteArgument, EscapesAsAWordDoesButToItsEnd) {
  struct Case {
    const char* argument;
    Charset charset;
    const char* shown;
    bool cut;
  };
  const Case cases[] = {
      {"-x", Charset::utf8, "-x", false},
      {"", Charset::utf8, "", false},
      {"a b", Charset::utf8, "a b", false},
      {"a\tb\nc\r", Charset::utf8, "a\\x09b\\x0ac\\x0d", false},
      // A terminal's title and a cleared screen, had it been written as it is.
      {"\x1b]0;owned\a\x1b[2J", Charset::utf8, "\\x1b]0;owned\\x07\\x1b[2J", false},
      {"\xe2\x80\xae" "1,2,3", Charset::utf8, "\\xe2\\x80\\xae1,2,3", false},
      {"\xc3\xa9t\xc3\xa9", Charset::utf8, "\xc3\xa9t\xc3\xa9", false},
      {"\xc3\xa9", Charset::code_page, "\xc3\xa9", false},
      {"\x9b" "2J", Charset::utf8, "\\x9b2J", false},
      {"--a-very-long-option-indeed", Charset::utf8, "--a-very-long-option", true},
      {"--an-option-of-twent", Charset::utf8, "--an-option-of-twent", false},
  };
  for (const Case& c : cases) {
    char room[quoted_room];
    const Quoted quoted = quote_argument(c.argument, c.charset, room);
    EXPECT_EQ(std::string(quoted.text), c.shown) << c.argument;
    EXPECT_EQ(quoted.cut, c.cut) << c.argument;
  }
}

// Every lead byte with every second byte, against Unicode's rule written
// here apart from the program's table of lead bytes: a sequence is well
// formed when the length its lead byte gives is the shortest form of its
// code point, and that is no surrogate and at most U+10FFFF. A well-formed
// character counts as one of the 20 a quoted word holds; each byte of a
// malformed one counts as one.
TEST(QuoteWord, TakesOverlongAndSurrogateFormsAsMalformedAfterEveryLead) {
  const std::string filler(20, 'z');  // no hex digit of an escape
  for (int lead = 0x80; lead != 0x100; ++lead) {
    const int length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    for (int second = 0x80; second != 0xC0; ++second) {
      for (const int rest : {0x80, 0xBF}) {
        std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
        bytes.append(length > 2 ? static_cast<std::size_t>(length - 2) : 0, static_cast<char>(rest));
        bool well_formed = false;
        if (length != 0) {
          std::uint32_t cp = static_cast<std::uint32_t>(lead) & (0xFFu >> (length + 1));
          for (std::size_t i = 1; i < bytes.size(); ++i) cp = cp << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
          const int shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
          well_formed = shortest == length && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        const std::string input = bytes + filler;
        ByteSource in(input.data(), input.size());
        char room[quoted_room];
        const std::string shown(quote_word(in, "", Charset::utf8, room).text);
        const auto fillers = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), 'z'));
        EXPECT_EQ(fillers, well_formed ? 19 : 20 - std::min<std::size_t>(bytes.size(), 20))
            << std::hex << lead << ' ' << second << ' ' << rest;
      }
    }
  }
}

const ucd::Database& database() {
  static const ucd::Database db = ucd::read();
  return db;
}

// The table against the character database, code point by code point. Where
// the two versions differ, only the code points both know can be compared:
// a table newer than the database is not held to the code points the
// database leaves unassigned, nor an older table to those assigned since.
TEST(InvisibleRanges, AreTheCharacterDatabasesCodePointForCodePoint) {
  const ucd::Database& db = database();
  ASSERT_TRUE(db.found) << "cannot read " << db.missing
                        << ": the Unicode Character Database comes with Debian's unicode-data package";
  const int table = invisible_version.major * 100 + invisible_version.minor;
  const int files = db.major * 100 + db.minor;
  int wrong = 0;
  for (std::uint32_t cp = 0; cp != ucd::code_points; ++cp) {
    if (table > files && db.age[cp] == 0) continue;
    if (files > table && db.age[cp] > table) continue;
    if (is_invisible(cp) == db.invisible[cp]) continue;
    if (++wrong <= 10) {
      ADD_FAILURE() << "U+" << std::hex << std::uppercase << cp << (db.invisible[cp] ? " is" : " is not")
                    << " invisible in the database " << std::dec << db.major << '.' << db.minor;
    }
  }
  EXPECT_EQ(wrong, 0) << "code points that differ";
  for (std::size_t i = 1; i < invisible_range_count; ++i) {
    EXPECT_LT(invisible_ranges[i - 1].last + 1, invisible_ranges[i].first) << "ranges out of order or touching at " << i;
  }
}

// Each range's ends and the code points just outside them, through the
// whole of UTF-8 as the reading sees it: escaped as the database says.
TEST(InvisibleRanges, AreEscapedAtTheirEndsAndNothingBeside) {
  const ucd::Database& db = database();
  ASSERT_TRUE(db.found) << "cannot read " << db.missing;
  const auto utf8 = [](std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | cp >> 18);
      s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
  };
  const auto escaped = [&](std::uint32_t cp) {
    const std::string text = utf8(cp);
    ByteSource in(text.data(), text.size());
    char room[quoted_room];
    return quote_word(in, "", Charset::utf8, room).text.substr(0, 2) == "\\x";
  };
  // C0 and C1 controls, and DEL, are escaped whatever the database says.
  const auto hidden = [&db](std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || db.invisible[cp]; };
  for (std::size_t i = 0; i != invisible_range_count; ++i) {
    const CodeRange r = invisible_ranges[i];
    for (const std::uint32_t cp : {r.first - 1, r.first, r.last, r.last + 1}) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      EXPECT_EQ(escaped(cp), hidden(cp)) << "U+" << std::hex << cp;
    }
  }
}

// Rows into a string, or refused from the `fail_after`th on.
struct StringRows {
  std::string text;
  int rows = 0;
  int fail_after = -1;

  operator Rows() {
    return {[](void* self, std::string_view row) {
              auto& r = *static_cast<StringRows*>(self);
              if (r.rows == r.fail_after) return false;
              ++r.rows;
              r.text += row;
              return true;
            },
            this};
  }
};

// The lines said, each after a "|".
struct StringSaid {
  std::string lines;

  operator Said() {
    return {[](void* self, std::string_view line) {
              auto& s = *static_cast<StringSaid*>(self);
              s.lines += "|";
              s.lines += line;
              return true;
            },
            this};
  }
};

struct BatchCase {
  const char* name;
  std::string input;
  int rows;         // how many rows of "1 2 3" come before the end
  BatchEnd end;
  std::string said;  // each line said, after a "|"
  int error = 0;     // a read that fails after the input
  bool keep_going = false;
};

std::ostream& operator<<(std::ostream& os, const BatchCase& row) { return os << row.name; }

class Batches : public testing::TestWithParam<BatchCase> {};

const std::string row_123 = "1\t2\t3\t22.000000\t7.937254\t14.062746\n";

TEST_P(Batches, WriteEveryWholeTripleAndSayWhereTheInputWentWrong) {
  // Each way of serving the input, and, where no read fails after it, the
  // input and a line feed in one refill: every number then has the byte
  // after it in the same refill and is scanned in place.
  const BatchCase& row = GetParam();
  for (int way = 0; way != 4; ++way) {
    const bool in_place = way == 3;
    if (in_place && row.error != 0) continue;
    const Serving serving = in_place ? Serving::whole : testing_pieces::servings[way];
    const std::string how = in_place ? "whole, and a line feed" : testing_pieces::name(serving);
    Pieces p(in_place ? row.input + "\n" : row.input, serving, row.error);
    ByteSource in(&Pieces::refill, &p);
    StringRows rows;
    StringSaid said;
    const BatchOutcome outcome = run_batch(in, rows, said, {"\n", Charset::utf8, Decimals::six, row.keep_going});
    std::string want;
    for (int i = 0; i != row.rows; ++i) want += row_123;
    EXPECT_EQ(rows.text, want) << how;
    EXPECT_EQ(outcome.end, row.end) << how;
    EXPECT_EQ(said.lines, row.said) << how;
    EXPECT_EQ(outcome.error, row.end == BatchEnd::read_error ? row.error : 0) << how;
  }
}

const char* const not_x = "|line 1: 'x' is not a number";

INSTANTIATE_TEST_SUITE_P(
    Table, Batches,
    testing::Values(
        BatchCase{"nothing", "", 0, BatchEnd::input_end, ""},
        BatchCase{"blanks_only", " \n\t\r\n", 0, BatchEnd::input_end, ""},
        BatchCase{"whole_triples", "1 2 3\n1\n2\n3", 2, BatchEnd::input_end, ""},
        BatchCase{"short_by_one", "1 2 3\n1 2\n", 1, BatchEnd::bad_input, "|line 2: the input ends after 2 of a triple's 3 values"},
        BatchCase{"short_by_two", "1 2 3 1", 1, BatchEnd::bad_input, "|line 1: the input ends after 1 of a triple's 3 values"},
        // The line said is the one where the triple began.
        BatchCase{"short_across_lines", "1 2 3\n\n1\n2\n", 1, BatchEnd::bad_input,
                  "|line 3: the input ends after 2 of a triple's 3 values"},
        BatchCase{"bad_on_line_1", "x", 0, BatchEnd::bad_input, not_x},
        // Every digit of the line number.
        BatchCase{"bad_on_line_10", std::string(9, '\n') + "x", 0, BatchEnd::bad_input, "|line 10: 'x' is not a number"},
        BatchCase{"bad_on_line_12", "1 2 3" + std::string(11, '\n') + "x", 1, BatchEnd::bad_input,
                  "|line 12: 'x' is not a number"},
        BatchCase{"bad_on_line_1000", std::string(999, '\n') + "?", 0, BatchEnd::bad_input,
                  "|line 1000: '?' is not a number"},
        // A number is a word of its own: one that goes on is bad as a
        // whole, and the triple it falls in gets no row.
        BatchCase{"digits_then_a_letter", "12x", 0, BatchEnd::bad_input, "|line 1: '12x' is not a number"},
        BatchCase{"a_decimal_point", "1 2 3.5\n1 2 3\n", 0, BatchEnd::bad_input, "|line 1: '3.5' is not a number"},
        BatchCase{"a_decimal_point_going_on", "1 2 3.5\n1 2 3\n", 1, BatchEnd::bad_input,
                  "|line 1: '3.5' is not a number", 0, true},
        BatchCase{"after_a_whole_triple_on_its_line", "1 2 3 4 5 6.5\n", 1, BatchEnd::bad_input,
                  "|line 1: '6.5' is not a number"},
        BatchCase{"letters_after_the_third", "1 2 3abc", 0, BatchEnd::bad_input, "|line 1: '3abc' is not a number"},
        BatchCase{"commas", "1,2,3\n", 0, BatchEnd::bad_input, "|line 1: '1,2,3' is not a number"},
        BatchCase{"a_sign_inside", "1 2 3-4", 0, BatchEnd::bad_input, "|line 1: '3-4' is not a number"},
        BatchCase{"a_no_break_space", "1 2 3\xc2\xa0" "4", 0, BatchEnd::bad_input,
                  "|line 1: '3\\xc2\\xa04' is not a number"},
        BatchCase{"long_digits_going_on", "1 2 -123456789012345678901234567890x", 0, BatchEnd::bad_input,
                  "|line 1: '-1234567890123456789'... is not a number"},
        // A word cut at twenty characters is marked, outside its quotes; one
        // of twenty is whole.
        BatchCase{"a_long_word_cut", "abcdefghijklmnopqrstuvwxyz", 0, BatchEnd::bad_input,
                  "|line 1: 'abcdefghijklmnopqrst'... is not a number"},
        BatchCase{"a_word_of_twenty", "abcdefghijklmnopqrst", 0, BatchEnd::bad_input,
                  "|line 1: 'abcdefghijklmnopqrst' is not a number"},
        BatchCase{"a_word_that_looks_cut", "abc'...", 0, BatchEnd::bad_input, "|line 1: 'abc'...' is not a number"},
        // A line ends at LF, CR or CR LF, each one line end.
        BatchCase{"lines_ended_by_cr", "\r\rx", 0, BatchEnd::bad_input, "|line 3: 'x' is not a number"},
        BatchCase{"cr_lf_is_one_line_end", "1 2 3\r\n\r\nx", 1, BatchEnd::bad_input, "|line 3: 'x' is not a number"},
        BatchCase{"lf_cr_is_two", "\n\rx", 0, BatchEnd::bad_input, "|line 3: 'x' is not a number"},
        BatchCase{"a_word_ended_by_cr", "1 2 x\r\n", 0, BatchEnd::bad_input, not_x},
        BatchCase{"a_sign_alone", "1 2 3 4 -\n", 1, BatchEnd::bad_input, "|line 1: '-' is not a number"},
        BatchCase{"a_sign_before_a_letter", "+x", 0, BatchEnd::bad_input, "|line 1: '+x' is not a number"},
        BatchCase{"byte_order_mark", "\xef\xbb\xbf" "1 2 3\n", 0, BatchEnd::bad_input,
                  "|line 1: '\\xef\\xbb\\xbf1' is not a number"},
        // Without --keep-going the first bad line ends the batch.
        BatchCase{"stops_at_the_first", "x\n1 2 3\n", 0, BatchEnd::bad_input, not_x},
        // A read that fails is never the end: the rows before it stand.
        BatchCase{"error_after_triples", "1 2 3\n1 2 3\n", 2, BatchEnd::read_error, "", EIO},
        BatchCase{"error_inside_a_triple", "1 2 3\n1 2", 1, BatchEnd::read_error, "", EIO},
        // The digits may go on past the failed read: that triple is not whole.
        BatchCase{"error_after_digits", "1 2 3", 0, BatchEnd::read_error, "", EIO},
        BatchCase{"error_inside_a_bad_word", "1 2 3 abc", 1, BatchEnd::read_error, "", EIO},
        BatchCase{"error_inside_a_word_begun_as_a_number", "1 2 3 1 2 3x", 1, BatchEnd::read_error, "", EIO},
        // A sign that a failed read cut short is neither a value nor bad.
        BatchCase{"error_after_a_sign", "1 2 3 1 -", 1, BatchEnd::read_error, "", EIO},
        BatchCase{"error_after_a_sign_going_on", "1 -", 0, BatchEnd::read_error, "", EIO, true},
        BatchCase{"error_at_once", "", 0, BatchEnd::read_error, "", EISDIR},
        // --keep-going: each bad line said; the triple begun and the rest of
        // its line dropped; on at the next line.
        BatchCase{"going_on", "1 2 3\n1 x 3\n1 2 3\n", 2, BatchEnd::bad_input, "|line 2: 'x' is not a number", 0, true},
        BatchCase{"going_on_past_two", "x\ny\n1 2 3", 1, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 2: 'y' is not a number", 0, true},
        BatchCase{"dropping_the_rest_of_the_line", "1 2 3 x 4 5 6\n1 2 3\n", 2, BatchEnd::bad_input, not_x, 0, true},
        // Values of a triple begun on an earlier line are named, as read.
        BatchCase{"dropping_a_triple_begun_on_a_line_before", "1 2\n x\n1 2 3", 1, BatchEnd::bad_input,
                  "|line 2: 'x' is not a number; 1 2 from line 1 dropped with it", 0, true},
        BatchCase{"dropping_values_as_read", "40000\n\n-32768 3.5\n1 2 3", 1, BatchEnd::bad_input,
                  "|line 3: '3.5' is not a number; -25536 from line 1 dropped with it", 0, true},
        // Only the values that stood on an earlier line, each with its own.
        BatchCase{"dropping_a_value_of_the_bad_words_line_unnamed", "8\n9 y\n", 0, BatchEnd::bad_input,
                  "|line 2: 'y' is not a number; 8 from line 1 dropped with it", 0, true},
        BatchCase{"dropping_values_from_two_lines", "1\n-2\nx\n", 0, BatchEnd::bad_input,
                  "|line 3: 'x' is not a number; 1 from line 1 and -2 from line 2 dropped with it", 0, true},
        BatchCase{"dropping_values_from_lines_ended_by_cr", "1\r\r2\rx\r", 0, BatchEnd::bad_input,
                  "|line 4: 'x' is not a number; 1 from line 1 and 2 from line 3 dropped with it", 0, true},
        BatchCase{"dropping_a_value_from_the_line_before", "1 2 3 1\n2 3 1\ny\n1 2 3\n", 3, BatchEnd::bad_input,
                  "|line 3: 'y' is not a number; 1 from line 2 dropped with it", 0, true},
        BatchCase{"a_triple_begun_on_its_own_line_names_none", "1 2 3\n1 x\n", 1, BatchEnd::bad_input,
                  "|line 2: 'x' is not a number", 0, true},
        // Without --keep-going, nothing after the line said is read.
        BatchCase{"stopping_names_none", "1 2\nx", 0, BatchEnd::bad_input, "|line 2: 'x' is not a number"},
        BatchCase{"counting_the_line_dropped", "x 1\n\ny", 0, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 3: 'y' is not a number", 0, true},
        BatchCase{"going_on_to_a_short_end", "x\n1 2", 0, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 2: the input ends after 2 of a triple's 3 values", 0, true},
        // Going on at the line after a lone CR, and after a CR LF, counted once.
        BatchCase{"going_on_after_a_cr", "1 2 3\rx\r1 2 3\r1 2 3\r", 3, BatchEnd::bad_input,
                  "|line 2: 'x' is not a number", 0, true},
        BatchCase{"dropping_a_line_ended_by_cr", "1 x 3\r1 2 3\ry", 1, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 3: 'y' is not a number", 0, true},
        BatchCase{"going_on_after_a_cr_lf", "x 5\r\n1 2 3\r\ny\r\n", 1, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 3: 'y' is not a number", 0, true},
        BatchCase{"going_on_after_a_cut_word", "abcdefghijklmnopqrstuvwxyz 1\n1 2 3\n", 1, BatchEnd::bad_input,
                  "|line 1: 'abcdefghijklmnopqrst'... is not a number", 0, true},
        BatchCase{"going_on_to_a_failed_read", "x\n1 2 3\n", 1, BatchEnd::read_error, not_x, EIO, true},
        BatchCase{"a_failed_read_in_the_line_dropped", "x 1 2", 0, BatchEnd::read_error, not_x, EIO, true},
        BatchCase{"going_on_with_nothing_bad", "1 2 3\n", 1, BatchEnd::input_end, "", 0, true}),
    [](const testing::TestParamInfo<BatchCase>& row) { return std::string(row.param.name); });

TEST(Batch, StopsAtTheFirstRowThatCannotBeWritten) {
  ByteSource in("1 2 3 1 2 3 1 2 3 x", 19);
  StringRows rows;
  rows.fail_after = 1;
  StringSaid said;
  const BatchOutcome outcome = run_batch(in, rows, said, {"\r\n", Charset::utf8, Decimals::six, false});
  EXPECT_EQ(outcome.end, BatchEnd::write_error);
  EXPECT_EQ(rows.text, "1\t2\t3\t22.000000\t7.937254\t14.062746\r\n");
}

// Rows made in a room of their writer's, as the program's output gives:
// held there until put, and put many at once; each refill the batch asks
// for notes how many rows were put by then.
struct RoomRows {
  char buffer[1 << 14];
  std::size_t used = 0;
  std::string text;
  std::size_t lines_in_text = 0;  // the line ends in text, kept as it grows
  int puts = 0;

  void add(std::string_view rows) {
    text += rows;
    lines_in_text += static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n'));
  }
  void flush() {
    add({buffer, used});
    used = 0;
  }
  operator Rows() {
    return {[](void* self, std::string_view rows) {
              auto& r = *static_cast<RoomRows*>(self);
              ++r.puts;
              if (rows.data() != r.buffer + r.used) {
                r.flush();
                r.add(rows);
                return true;
              }
              r.used += rows.size();
              return true;
            },
            this,
            [](void* self, std::size_t size) -> char* {
              auto& r = *static_cast<RoomRows*>(self);
              if (size > sizeof r.buffer) return nullptr;
              if (sizeof r.buffer - r.used < size) r.flush();
              // What the room held before is garbage to the batch: it must
              // not count on it.
              std::memset(r.buffer + r.used, '#', sizeof r.buffer - r.used);
              return r.buffer + r.used;
            }};
  }
  std::size_t rows_put() const {
    return lines_in_text + static_cast<std::size_t>(std::count(buffer, buffer + used, '\n'));
  }
};

// The input in pieces, noting at each refill how many lines it had given
// whole and how many rows were put by then.
struct NotingPieces {
  Pieces pieces;
  const RoomRows* rows;
  std::vector<std::pair<std::size_t, std::size_t>> seen;  // lines given, rows put
  std::size_t counted = 0;  // the bytes given whose line ends are in lines
  std::size_t lines = 0;

  static abceval::Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
    auto& n = *static_cast<NotingPieces*>(self);
    const std::string& input = n.pieces.input;
    n.lines += static_cast<std::size_t>(std::count(input.begin() + static_cast<std::ptrdiff_t>(n.counted),
                                                   input.begin() + static_cast<std::ptrdiff_t>(n.pieces.at), '\n'));
    n.counted = n.pieces.at;
    n.seen.emplace_back(n.lines, n.rows->rows_put());
    return Pieces::refill(&n.pieces, first, last, error);
  }
};

TEST(Batch, RowsHeldInTheWritersRoomArePutBeforeEveryRead) {
  std::string input;
  std::string want;
  for (int i = 0; i != 2000; ++i) {
    input += "1 2 3\n";
    want += row_123;
  }
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, input.size()}) {
    RoomRows rows;
    NotingPieces in_pieces{Pieces(input, piece), &rows, {}};
    ByteSource in(&NotingPieces::refill, &in_pieces);
    StringSaid said;
    const BatchOutcome outcome = run_batch(in, rows, said, {"\n", Charset::utf8, Decimals::six, false});
    EXPECT_EQ(outcome.end, BatchEnd::input_end) << piece;
    rows.flush();
    EXPECT_EQ(rows.text, want) << piece;
    // Every row of a line given whole was put before the next read.
    for (const auto& [lines, put] : in_pieces.seen) ASSERT_EQ(put, lines) << piece;
#if defined(ABCEVAL_BY_WORDS)
    // Given in large pieces, the rows are put many at a time.
    if (piece >= 1000) {
      EXPECT_LT(rows.puts, 2000 / 8) << piece;
    }
#endif
  }
  // Before a line that tells of bad input, the rows made before it.
  RoomRows rows;
  Pieces p("1 2 3\n1 2 3\nx\n", Serving::whole);
  ByteSource in(&Pieces::refill, &p);
  struct Order {
    RoomRows* rows;
    std::size_t put_before = 0;
  } order{&rows};
  const Said said{[](void* self, std::string_view) {
                    auto& o = *static_cast<Order*>(self);
                    o.put_before = o.rows->rows_put();
                    return true;
                  },
                  &order};
  EXPECT_EQ(run_batch(in, rows, said, {"\n", Charset::utf8, Decimals::six, false}).end, BatchEnd::bad_input);
  EXPECT_EQ(order.put_before, 2u);
}

// A triple taken at once, from the bytes of one refill, gives the row that
// the number-by-number scan gives from bytes served one at a time: with
// every kind of word a value may be written as.
TEST(Batch, RowsAreTheSameWhicheverWayATripleIsTaken) {
  const std::string lines[] = {"1 2 3",   "+5 007 -0", "40000 -32768 32768", "-7 0 00",  "1 -1 +0",
                               "-0012 +0 9", "32767 -32767 -1", "99999 100000 -99999", "0000000 1 2"};
  std::string input;
  for (int i = 0; i != 50; ++i) {
    for (const std::string& line : lines) input += line + (i % 2 == 0 ? "\n" : " \r\n");
  }
  for (const Decimals decimals : {Decimals::six, Decimals::exact}) {
    std::string texts[2];
    for (int way = 0; way != 2; ++way) {
      Pieces p(input, way == 0 ? Serving::whole : Serving::byte_at_a_time);
      ByteSource in(&Pieces::refill, &p);
      RoomRows rows;
      StringSaid said;
      EXPECT_EQ(run_batch(in, rows, said, {"\n", Charset::utf8, decimals, false}).end, BatchEnd::input_end);
      rows.flush();
      texts[way] = rows.text;
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find("5\t7\t0\t"), std::string::npos);
  }
}

// The values as read (after the 16-bit wrap), then the results, six
// decimals or every decimal.
TEST(Batch, RowsCarryTheValuesAsRead) {
  struct Case {
    const char* input;
    Decimals decimals;
    const char* row;
  };
  const Case cases[] = {
      {"40000 70000 -40000", Decimals::six, "-25536\t4464\t25536\t-8192.000000\t671719104.000000\t-671727296.000000\n"},
      {"-32768 -32768 -32768", Decimals::six, "-32768\t-32768\t-32768\t0.000000\t1859775360.000000\t-1859775360.000000\n"},
      {"0 0 0", Decimals::exact, "0\t0\t0\t0.000000\t0.000000\t0.000000\n"},
      {"1 2 3", Decimals::exact, "1\t2\t3\t22.000000\t7.9372539520263671875\t14.0627460479736328125\n"},
      {"150 150 150", Decimals::exact, "150\t150\t150\t3928.000000\t38972.0078125\t-35044.0078125\n"},
  };
  for (const Case& c : cases) {
    ByteSource in(c.input, std::strlen(c.input));
    StringRows rows;
    StringSaid said;
    run_batch(in, rows, said, {"\n", Charset::utf8, c.decimals, false});
    EXPECT_EQ(rows.text, c.row) << c.input;
  }
}

TEST(Decimal, WritesEveryDigit) {
  for (const std::uint32_t n : {0u, 7u, 10u, 12u, 100u, 4294967295u}) {
    char digits[10];
    EXPECT_EQ(std::string(decimal(n, digits)), std::to_string(n));
  }
  for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1} << 32, ~std::uint64_t{0}}) {
    char digits[whole_room];
    EXPECT_EQ(std::string(decimal(n, digits)), std::to_string(n));
  }
}

}  // namespace
