// Why each value is what it is: every step of an evaluation in words, with
// every number in it exact, what the two usual shortcuts would give for t2,
// with why the program's value differs where it does, and each result's
// six decimals and bits. One source for
// every platform: `abceval --explain A B C` writes the steps as text, and the
// page lays out the same steps in its panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/sink.hpp"
#include "core/read_values.hpp"

namespace abceval {

// The rounding a step shows, if any, for whoever lays the steps out to mark.
enum class Mark : std::uint8_t {
  none,
  wrapped,             // kept to 16 bits
  to_double,           // rounded to 53 significant bits
  once_to_single,      // rounded once to single precision
  twice,               // rounded to double, then again to single
  at_every_step,       // each product and partial sum rounded to double
};

// The mark in words ("rounded to double"); empty for Mark::none.
std::string_view mark_words(Mark mark);

// What a step is about, in the order the steps come.
enum class StepKind : std::uint8_t {
  read,              // the values read, and their wrap
  t1,                // the 16-bit sum
  radicand,          // S
  rounded_radicand,  // D
  root,              // sqrt(D) between the two single-precision values around it: t2
  difference,        // t
  shortcut_double,   // the root in double rounded again to single
  shortcut_sum,      // the radicand summed in double
  decimals,          // t1, t2 and t to the six decimals they are printed with
  bits,              // t1, t2 and t as single precision holds them
};

// A number a step's text names, exactly: m * 2^e / 10^decimals, negated
// where `negative`, written with all its `decimals` when there are some
// (then a whole number of 10^-decimals), and where `cut`, followed by "...": its digits stop there,
// and it goes on past them. `slot` is the slot of the step's pattern it was
// written from (0 to 7).
struct StepNumber {
  std::uint64_t m;
  int e;
  bool negative;
  std::uint8_t slot;
  std::uint8_t decimals;
  bool cut;
};

// The most numbers a step's text names: the six decimals' four for each
// of the three results.
inline constexpr unsigned step_numbers = 12;

// One step: its text, what it is about, the rounding it shows, and each
// number its text names, in the order it names them, as data, for whoever
// lays the steps out: nothing need read a number back out of the words.
struct Step {
  std::string_view text;
  StepKind kind;
  Mark mark;
  StepNumber numbers[step_numbers];
  unsigned count;
};

// Where the steps go, one call each, in order: a function and its context.
struct Steps {
  void (*step)(void* context, const Step& step);
  void* context;
};

// Room for the longest step's text.
inline constexpr std::size_t step_room = 640;

// Each step of the evaluation of the values read: what was read and its
// wrap, t1, S, D and where S lies between the doubles around it, the root
// of D and where it lies between the two single-precision values around
// it, t, the two shortcuts, the six decimals each result is printed with,
// and each result's bits. Every value
// is the exact one, written with all its digits; the root of D, when it is
// not whole, to the decimal at which its distance from the midpoint shows
// (so that its decimals stand nearer to it than the midpoint), then "...".
void explain(const Values& values, Steps steps);

// sqrt(d) rounded to double precision, to nearest with ties to even, as
// m * 2^e (m < 2^53, or m = 2^53 where the rounding carried): what the
// first shortcut takes its root as. In integers, as all else; d < 2^62.
struct DoubleRoot {
  std::uint64_t m;
  int e;
};

DoubleRoot root_in_double(std::uint64_t d);

// The steps as a console shows them: each a paragraph of lines within 79
// columns, the lines after its first indented by two, its rounding, if any,
// in brackets at its end; each line ending in '\n', which the caller writes
// in the platform's line end.
void explain_as_text(const Values& values, Sink out);

// Where a text is broken to fit lines of `width` characters: the length of
// its first line, which ends before the last space that lets it fit, or at
// the first space when the first word alone is longer. The break's space
// belongs to no line. The whole text when it fits.
std::size_t line_break(std::string_view text, std::size_t width);

}  // namespace abceval
