// The batch loop, its error lines and the quoted word, called directly.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/batch.hpp"
#include "cli/quote.hpp"

using namespace abceval;

namespace {

// Hands out the input in pieces of `piece` bytes, then, if `error` is set,
// fails with it instead of ending.
struct Pieces {
  std::string input;
  std::size_t piece;
  int error = 0;
  std::size_t at = 0;

  static Read refill(void* self, const unsigned char*& first, const unsigned char*& last, int& error) {
    auto& p = *static_cast<Pieces*>(self);
    if (p.at == p.input.size()) {
      error = p.error;
      return p.error != 0 ? Read::error : Read::end;
    }
    const std::size_t n = std::min(p.piece, p.input.size() - p.at);
    first = reinterpret_cast<const unsigned char*>(p.input.data()) + p.at;
    last = first + n;
    p.at += n;
    return Read::bytes;
  }
};

struct Quoted {
  const char* name;
  std::string input;  // the word, and what follows it
  std::string shown;
  std::string rest;   // what stays unread after it
  Charset charset = Charset::utf8;
};

std::ostream& operator<<(std::ostream& os, const Quoted& row) { return os << row.name; }

class QuoteWord : public testing::TestWithParam<Quoted> {};

// Every piece size, so that a character split across two refills is met.
TEST_P(QuoteWord, ShowsPrintableTextAndEscapesTheRest) {
  for (const std::size_t piece : std::initializer_list<std::size_t>{1, 2, 3, 7, 4096}) {
    Pieces p{GetParam().input, piece};
    ByteSource in(&Pieces::refill, &p);
    char room[quoted_room];
    EXPECT_EQ(std::string(quote_word(in, "", GetParam().charset, room)), GetParam().shown) << "pieces of " << piece;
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
        Quoted{"ascii_up_to_a_blank", "abc def", "abc", " def"},
        Quoted{"up_to_a_line_feed", "x\ny", "x", "\ny"},
        Quoted{"to_the_end", "x", "x", ""},
        Quoted{"c0_controls", std::string("\x01\x1b[2J\0", 6), "\\x01\\x1b[2J\\x00", ""},
        Quoted{"del", "a\x7f", "a\\x7f", ""},
        Quoted{"utf8_that_prints", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9", " \xe2\x82\xac"},
        Quoted{"four_bytes_that_print", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", ""},
        // C1 controls: as UTF-8 (U+009B) and as a lone byte, malformed.
        Quoted{"c1_as_utf8", "\xc2\x9b" "2J", "\\xc2\\x9b2J", ""},
        Quoted{"c1_as_a_byte", "\x9b" "2J", "\\x9b2J", ""},
        Quoted{"u_0085_next_line", "\xc2\x85", "\\xc2\\x85", ""},
        Quoted{"u_00a0_prints", "\xc2\xa0", "\xc2\xa0", ""},
        // Characters that print nothing or turn the text around.
        Quoted{"soft_hyphen", "\xc2\xad", "\\xc2\\xad", ""},
        Quoted{"byte_order_mark", "\xef\xbb\xbf" "1 2", "\\xef\\xbb\\xbf1", " 2"},
        Quoted{"zero_width_space", "a\xe2\x80\x8b" "b", "a\\xe2\\x80\\x8bb", ""},
        Quoted{"right_to_left_override", "\xe2\x80\xae" "cba", "\\xe2\\x80\\xaecba", ""},
        Quoted{"line_separator", "\xe2\x80\xa8", "\\xe2\\x80\\xa8", ""},
        Quoted{"paragraph_separator", "\xe2\x80\xa9", "\\xe2\\x80\\xa9", ""},
        Quoted{"arabic_letter_mark", "\xd8\x9c", "\\xd8\\x9c", ""},
        Quoted{"tag_character", "\xf3\xa0\x80\x81", "\\xf3\\xa0\\x80\\x81", ""},
        Quoted{"hieroglyph_format_control_of_15_0", "\xf0\x93\x90\xbf", "\\xf0\\x93\\x90\\xbf", ""},
        Quoted{"after_the_last_range_prints", "\xf0\x93\x91\x80", "\xf0\x93\x91\x80", ""},
        // Malformed UTF-8: each byte of it escaped, what follows read afresh.
        Quoted{"lone_continuation", "\x80" "a", "\\x80a", ""},
        Quoted{"cut_short", "\xe2\x82" "a", "\\xe2\\x82a", ""},
        Quoted{"cut_short_by_the_end", "\xe2\x82", "\\xe2\\x82", ""},
        Quoted{"cut_short_by_a_blank", "\xe2\x82 x", "\\xe2\\x82", " x"},
        Quoted{"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf", ""},
        Quoted{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", ""},
        Quoted{"past_u_10ffff", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", ""},
        Quoted{"f5_and_ff", "\xf5\xff", "\\xf5\\xff", ""},
        // At most 20 characters, each written as itself or as its escape.
        Quoted{"twenty_characters", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", "uvwxyz"},
        Quoted{"a_character_across_the_20th_byte", a19 + "\xc3\xa9" "b", a19 + "\xc3\xa9", "b"},
        Quoted{"twenty_two_byte_characters", repeat("\xc3\xa9", 21), repeat("\xc3\xa9", 20), "\xc3\xa9"},
        Quoted{"twenty_control_bytes", std::string(25, '\x01'), repeat("\\x01", 20), std::string(5, '\x01')},
        // The most room any input takes: 20 invisible characters of 4 bytes.
        Quoted{"twenty_four_byte_invisibles", repeat("\xf3\xa0\x80\x81", 21), repeat("\\xf3\\xa0\\x80\\x81", 20),
               "\xf3\xa0\x80\x81"},
        Quoted{"malformed_bytes_count_one_each", a19 + "\xe2\x82" "a", a19 + "\\xe2", "a"},
        // A code page's console: bytes 80h..FFh are characters of it.
        Quoted{"code_page_high_bytes", "\x9b\xe2\x80\xae\xff", "\x9b\xe2\x80\xae\xff", "", Charset::code_page},
        Quoted{"code_page_controls", "\x1b\x7f", "\\x1b\\x7f", "", Charset::code_page},
        Quoted{"code_page_cut_by_bytes", a19 + "\xc3\xa9", a19 + "\xc3", "\xa9", Charset::code_page}),
    [](const testing::TestParamInfo<Quoted>& row) { return std::string(row.param.name); });

TEST(QuoteWord, BeginsWithTheSignTaken) {
  ByteSource in("x y", 3);
  char room[quoted_room];
  EXPECT_EQ(std::string(quote_word(in, "+", Charset::utf8, room)), "+x");
}

// Each range's ends and the code points just outside them, through the
// whole of UTF-8 as the reading sees it.
TEST(InvisibleRanges, HoldTheirEndsAndNothingBeside) {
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
    return quote_word(in, "", Charset::utf8, room).substr(0, 2) == "\\x";
  };
  for (std::size_t i = 0; i != invisible_range_count; ++i) {
    const CodeRange r = invisible_ranges[i];
    if (i != 0) {
      EXPECT_LT(invisible_ranges[i - 1].last + 1, r.first) << "ranges out of order or touching at " << i;
    }
    EXPECT_TRUE(escaped(r.first)) << std::hex << r.first;
    EXPECT_TRUE(escaped(r.last)) << std::hex << r.last;
    EXPECT_FALSE(escaped(r.first - 1)) << std::hex << r.first - 1;
    EXPECT_FALSE(escaped(r.last + 1)) << std::hex << r.last + 1;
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
  for (const std::size_t piece : std::initializer_list<std::size_t>{1, 5, 4096}) {
    Pieces p{GetParam().input, piece, GetParam().error};
    ByteSource in(&Pieces::refill, &p);
    StringRows rows;
    StringSaid said;
    const BatchOutcome outcome =
        run_batch(in, rows, said, {"\n", Charset::utf8, Decimals::six, GetParam().keep_going});
    std::string want;
    for (int i = 0; i != GetParam().rows; ++i) want += row_123;
    EXPECT_EQ(rows.text, want) << "pieces of " << piece;
    EXPECT_EQ(outcome.end, GetParam().end) << "pieces of " << piece;
    EXPECT_EQ(said.lines, GetParam().said) << "pieces of " << piece;
    EXPECT_EQ(outcome.error, GetParam().end == BatchEnd::read_error ? GetParam().error : 0);
  }
}

const char* const not_x = "|line 1: 'x' is not a number";

INSTANTIATE_TEST_SUITE_P(
    Table, Batches,
    testing::Values(
        BatchCase{"nothing", "", 0, BatchEnd::input_end, ""},
        BatchCase{"blanks_only", " \n\t\r\n", 0, BatchEnd::input_end, ""},
        BatchCase{"whole_triples", "1 2 3\n1\n2\n3", 2, BatchEnd::input_end, ""},
        BatchCase{"short_by_one", "1 2 3\n1 2\n", 1, BatchEnd::bad_input, "|the input ends after 2 of a triple's 3 values"},
        BatchCase{"short_by_two", "1 2 3 1", 1, BatchEnd::bad_input, "|the input ends after 1 of a triple's 3 values"},
        BatchCase{"bad_on_line_1", "x", 0, BatchEnd::bad_input, not_x},
        // Every digit of the line number.
        BatchCase{"bad_on_line_10", std::string(9, '\n') + "x", 0, BatchEnd::bad_input, "|line 10: 'x' is not a number"},
        BatchCase{"bad_on_line_12", "1 2 3" + std::string(11, '\n') + "x", 1, BatchEnd::bad_input,
                  "|line 12: 'x' is not a number"},
        BatchCase{"bad_on_line_1000", std::string(999, '\n') + "?", 0, BatchEnd::bad_input,
                  "|line 1000: '?' is not a number"},
        // 12 is a number; the x after it stops the reading.
        BatchCase{"digits_then_a_letter", "12x", 0, BatchEnd::bad_input, not_x},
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
        BatchCase{"error_at_once", "", 0, BatchEnd::read_error, "", EISDIR},
        // --keep-going: each bad line said; the triple begun and the rest of
        // its line dropped; on at the next line.
        BatchCase{"going_on", "1 2 3\n1 x 3\n1 2 3\n", 2, BatchEnd::bad_input, "|line 2: 'x' is not a number", 0, true},
        BatchCase{"going_on_past_two", "x\ny\n1 2 3", 1, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 2: 'y' is not a number", 0, true},
        BatchCase{"dropping_the_rest_of_the_line", "1 2 3 x 4 5 6\n1 2 3\n", 2, BatchEnd::bad_input, not_x, 0, true},
        BatchCase{"dropping_a_triple_begun_on_a_line_before", "1 2\n x\n1 2 3", 1, BatchEnd::bad_input,
                  "|line 2: 'x' is not a number", 0, true},
        BatchCase{"counting_the_line_dropped", "x 1\n\ny", 0, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|line 3: 'y' is not a number", 0, true},
        BatchCase{"going_on_to_a_short_end", "x\n1 2", 0, BatchEnd::bad_input,
                  "|line 1: 'x' is not a number|the input ends after 2 of a triple's 3 values", 0, true},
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
}

}  // namespace
