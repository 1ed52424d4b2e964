// The batch: every triple of an input, one row each, and the line that
// tells why it stopped short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/quote.hpp"
#include "core/fixed.hpp"
#include "core/evaluate.hpp"
#include "core/read_values.hpp"

namespace abceval {

// Where the rows go: `put` writes one and returns false once a write has
// failed; nothing more is written then. (A function and its context, as a
// ByteSource's refill is: no virtual call, whose runtime would bring stdio
// into the smallest builds.)
struct Rows {
  bool (*put)(void* context, std::string_view row);
  void* context;
};

// Room for the text of the longest row: three values, their separators and
// a line end of at most two bytes.
inline constexpr std::size_t row_room = 3 * (fixed_max + 2);

// t1, t2 and t, each after the one before and `between`, then `end`.
std::string_view row_text(const Results& r, std::string_view between, std::string_view end, char (&room)[row_room]);

// The decimal digits of n.
std::string_view decimal(std::uint32_t n, char (&digits)[10]);

// What ended a batch.
enum class BatchEnd : std::uint8_t {
  input_end,    // the input ended after a whole triple (or held none)
  short_input,  // the input ended inside a triple
  bad_input,    // something that is not a number stood where one was expected
  read_error,   // a read failed
  write_error,  // a write of the rows failed
};

// The longest line that tells why a batch stopped: "line ", ten digits,
// ": '", the quoted word, "' is not a number".
inline constexpr std::size_t batch_message_room = 5 + 10 + 3 + quoted_room + 17;

struct BatchOutcome {
  BatchEnd end = BatchEnd::input_end;
  int error = 0;  // at read_error: the error number
  // At short_input and bad_input: what to say, without the program's name or
  // a line end.
  std::size_t message_size = 0;
  char message[batch_message_room];

  std::string_view said() const { return {message, message_size}; }
};

// Reads triples from `in` until its end, bad input or an error, and puts one
// row for each: t1, t2 and t separated by tabs, then `line_end`. The rows of
// every whole triple before a failure are put first. Lines are counted by
// line feeds; the quoted word is made for `charset`.
BatchOutcome run_batch(ByteSource& in, Rows out, std::string_view line_end, Charset charset);

}  // namespace abceval
