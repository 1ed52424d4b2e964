// The command line: options first, each at most once, then none or three
// numbers (a "--" may end the options). With no numbers the program holds
// its dialogue; with three it evaluates them, and --explain shows how;
// --batch evaluates every triple of standard input, and --keep-going lets
// it go on past bad lines; --exact writes every value's exact decimal value. It also answers --help and
// --version, alone, and /? where that is the custom.
#pragma once

#include <string_view>

#include "cli/statuses.hpp"
#include "core/read_values.hpp"

namespace abceval {

enum class Request {
  dialogue,
  values,  // three numbers, in `values`
  batch,
  help,
  version,
  unknown_argument,          // `offending`: an unknown option, or one argument that is neither option nor number
  not_a_number,              // three, of which `offending` is the first not a whole number
  number_count,              // `numbers` whole numbers, neither none nor three
  wrong_count,               // another count of words, not all numbers
  option_out_of_place,       // the option `offending`, after `preceding`, a word that is none
  marker_out_of_place,       // a "--" (`offending`) after `preceding`, a word that is no option
  given_twice,               // the option `offending`, given again
  stands_alone,              // `offending`, --help or --version, beside other arguments
  batch_with_numbers,        // --batch and numbers
  keep_going_without_batch,  // --keep-going, and no --batch
  explain_without_numbers,   // --explain, and not three numbers
};

struct Arguments {
  Request request = Request::dialogue;
  std::string_view offending;
  std::string_view preceding;  // at option_out_of_place and marker_out_of_place: the word before `offending`
  Values values;
  bool exact = false;       // --exact: every value's exact decimal value
  bool keep_going = false;  // --keep-going: a batch goes on past bad lines
  bool explain = false;     // --explain: the steps of the three numbers' evaluation
  bool batch = false;       // --batch, until the numbers are counted
  int numbers = 0;          // at number_count: how many were given
};

// What the arguments after the program's name ask for: options, each at
// most once, then none or three whole numbers (after an optional "--"), each
// an optional sign and decimal digits, read as typed numbers are. A word
// that starts with "-" and is no number is an option; -h is --help, and
// `slash_help` makes /? the same too. --help and --version stand alone.
Arguments parse_arguments(int argc, const char* const* argv, bool slash_help);

// The help, whole, as the pieces to write in order, its lines each ending
// in '\n' (which the caller writes in the platform's line end): the usage,
// what the program does with the keys that end typed input
// (`end_of_input_keys`) where it names them, the options, with /? where
// `slash_help` makes it one, the exit statuses, and where the manual is
// (`manual`). Pieces a platform has none of are empty. `brief` tells what
// the program does in two lines, where the whole help must fit one screen
// of 24 lines; the manual has the rest.
struct HelpText {
  std::string_view pieces[10];
};

HelpText help_text(bool slash_help, std::string_view end_of_input_keys, std::string_view manual, bool brief = false);

}  // namespace abceval
