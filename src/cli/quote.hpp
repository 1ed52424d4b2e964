// A word of the input, made safe to show on a terminal: what an error line
// quotes of bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/read_values.hpp"

namespace abceval {

// How the console shows bytes 80h..FFh: as UTF-8, or each byte as one
// character of a code page (DOS's 437), where none of them is a control.
enum class Charset : bool { utf8, code_page };

// A quoted word holds at most this many characters of the input, each
// written as itself or as its escape.
inline constexpr std::size_t quoted_characters = 20;

// A character is at most 4 bytes, and each byte of one that is escaped is
// written as the 4 bytes \xNN: no input can need more room than this.
inline constexpr std::size_t quoted_room = quoted_characters * 4 * 4;

// The characters that print nothing, look like a blank or turn the text
// around, as closed ranges in order: Unicode's Default_Ignorable_Code_Point
// (with the code points it reserves), the general categories Cf, Zl and Zp,
// and the space separators (Zs) other than U+0020, as of the version of
// the character database they were taken from.
struct CodeRange {
  std::uint32_t first, last;
};
struct UnicodeVersion {
  int major, minor;
};
extern const UnicodeVersion invisible_version;
extern const CodeRange invisible_ranges[];
extern const std::size_t invisible_range_count;

// True for the code points of invisible_ranges.
bool is_invisible(std::uint32_t code_point);

// A word made safe to show, and whether it was cut: the input went on past
// what it shows (more characters, or the bytes of one past the last shown).
// Whoever shows a cut word marks it outside its quotes, where no input can
// stand: a quoted text that was not cut is followed by its closing quote.
struct Quoted {
  std::string_view text;
  bool cut;
};

// What stands in the input up to the next blank or its end, after `taken`
// (what the scan took of the word: a sign, or a sign and digits, of which
// `taken_more` says that more were taken than it holds), as a terminal may
// show it: printable ASCII and well-formed UTF-8 characters that print
// stand as themselves; every other byte (C0 and C1 controls, DEL, malformed
// UTF-8, the bytes of an invisible character) is written as \xNN. With
// Charset::code_page, bytes 80h..FFh stand as themselves, one character
// each. At most quoted_characters characters are written, a malformed byte
// counting as one; the blank that ends the word stays unread, and so does
// the byte after the last one taken of a cut word.
Quoted quote_word(ByteSource& in, std::string_view taken, Charset charset, char (&room)[quoted_room],
                  bool taken_more = false);

// An argument of the command line, shown as quote_word shows a word, but
// whole up to its end: a blank in it is a character of it (a space stands
// as itself; the other blanks are controls, escaped).
Quoted quote_argument(std::string_view argument, Charset charset, char (&room)[quoted_room]);

// What marks a cut word, after its closing quote.
inline constexpr std::string_view cut_mark = "...";

// What the scan keeps of a word holds all that a quoted word shows of it.
static_assert(Taken::room >= quoted_characters);

}  // namespace abceval
