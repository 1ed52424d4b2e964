// The batch: every triple of an input, one row each, and the lines that
// tell where the input went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/quote.hpp"
#include "core/evaluate.hpp"
#include "core/fixed.hpp"
#include "core/read_values.hpp"

namespace abceval {

// Where the rows go: `put` writes one row, or several made one after another
// in a room that `room` gave, and returns false once a write has failed;
// nothing more is written then. `room`, if given, returns where the next
// `size` bytes may be made, or nullptr for the batch's own room: rows put
// from there are not copied, and nothing the rows' writer holds is written
// or moved until they are put. (Functions and their context, as a
// ByteSource's refill is: no virtual call, whose runtime would bring stdio
// into the smallest builds.)
struct Rows {
  bool (*put)(void* context, std::string_view rows);
  void* context;
  char* (*room)(void* context, std::size_t size) = nullptr;
};

// Where the lines that tell of bad input go, without the program's name or
// a line end; `say` returns false where the rows before a line could not
// be written first, and the batch then ends as at a failed write.
struct Said {
  bool (*say)(void* context, std::string_view line);
  void* context;
};

// Six decimals, or every decimal the value has (at least six).
enum class Decimals : bool { six, exact };

// Room for the text of the longest row: three values as read (a sign and
// five digits each), the three results, their separators and a line end of
// at most two bytes each.
inline constexpr std::size_t row_room = 3 * (1 + 5 + 2) + 3 * (exact_max + 2);

// How many rows' room a batch asks `Rows::room` for at once: the rows made
// there between two puts.
inline constexpr std::size_t rows_held = 32;

// The values as read, if given, then t1, t2 and t, each after the one
// before and `between`, then `end`, made in `room` (row_room bytes).
// Each separator is one byte or two.
std::string_view row_text(const std::int16_t* values, const Results& r, Decimals decimals, std::string_view between,
                          std::string_view end, char* room);

// The decimal digits of n.
std::string_view decimal(std::uint32_t n, char (&digits)[10]);
std::string_view decimal(std::uint64_t n, char (&digits)[whole_room]);

// What ended a batch.
enum class BatchEnd : std::uint8_t {
  input_end,    // the input ended after a whole triple (or held none), and no line was bad
  bad_input,    // a line was bad, or the input ended inside a triple: each was said
  read_error,   // a read failed
  write_error,  // a write of the rows failed
};

// The longest line that tells of bad input: "line ", a line number's
// twenty digits, ": '", the quoted word, "'", the cut mark, " is not a
// number", then two values dropped from two lines ("; " or " and ", a sign
// and five digits, " from line " and twenty digits, each) and " dropped
// with it". The line at an early end is shorter: "line ", twenty digits,
// ": the input ends after ", one digit and " of a triple's 3 values".
inline constexpr std::size_t batch_message_room =
    5 + 20 + 3 + quoted_room + 1 + cut_mark.size() + 16 + 2 * (5 + 6 + 11 + 20) + 16;

struct BatchOutcome {
  BatchEnd end = BatchEnd::input_end;
  int error = 0;  // at read_error: the error number
};

struct BatchStyle {
  std::string_view line_end;
  Charset charset;  // how the quoted word is made
  Decimals decimals;
  // At bad input, the line is said, the triple begun is dropped with the
  // rest of the line, and reading goes on at the next line. Values of that
  // triple read on an earlier line are named in the line said, with the
  // line each stood on.
  bool keep_going;
};

// Reads triples from `in` until its end, bad input or an error, and puts one
// row for each: the three values as read, then t1, t2 and t, separated by
// tabs, then the line end. Each number is a word of its own: one that runs
// on into something else (3.5, 12x) is bad input, quoted whole. The rows of
// every whole triple before a failure are put first. A line ends at a line
// feed, a carriage return or the two together, and lines are counted in 64
// bits.
BatchOutcome run_batch(ByteSource& in, Rows out, Said said, const BatchStyle& style);

}  // namespace abceval
