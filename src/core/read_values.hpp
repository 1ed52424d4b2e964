// The three integers of the dialogue, read from a byte source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/single.hpp"
#include "core/words.hpp"

namespace abceval {

// What a read of the input gave: bytes, its end, or a failure.
enum class Read : std::uint8_t { bytes, end, error };

// A stream of bytes with one byte of pushback. The bytes live in a buffer
// that a refill function points it at; a byte just taken is still in that
// buffer, so giving it back is a step of the cursor and never a copy.
class ByteSource {
 public:
  // Points [first, last) at the next bytes, at least one of them, and
  // returns Read::bytes; or returns Read::end at the end of the input, or
  // Read::error with the error number in `error` when the read failed.
  // Never called again once it returned anything but Read::bytes.
  using Refill = Read (*)(void* context, const unsigned char*& first, const unsigned char*& last, int& error);

  ByteSource(Refill refill, void* context) : refill_(refill), context_(context) {}

  // The bytes [data, data + size), and nothing after them.
  ByteSource(const void* data, std::size_t size) : next_(static_cast<const unsigned char*>(data)), end_(next_ + size) {}

  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte (0..255), or -1 once the input has ended or a read has
  // failed; error() tells which.
  int get() {
    if (next_ == end_ && !fill()) return -1;
    return *next_++;
  }

  // Gives back what get() returned last: its byte, or nothing at the end.
  void unget() {
    // ended_ is set only by a get() that returns -1, as every one after it
    // does: so it tells whether the last get() took a byte.
    if (!ended_) --next_;
  }

  // The error number of the read that failed, or 0: a failed read is never
  // taken for the end.
  int error() const { return error_; }

  // How many bytes the last refill gave that have not been taken.
  std::size_t untaken() const { return static_cast<std::size_t>(end_ - next_); }

  // The bytes not yet taken of the last refill, [first, last), for a
  // scanner that reads them in place; skip_to(p) then takes those before
  // p. A get() after it takes the byte at p, and an unget() gives back
  // nothing, as no get() came between.
  const unsigned char* first() const { return next_; }
  const unsigned char* last() const { return end_; }
  void skip_to(const unsigned char* p) { next_ = p; }

 private:
  bool fill();

  Refill refill_ = nullptr;
  void* context_ = nullptr;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool ended_ = false;
  int error_ = 0;
};

// Whether a number's magnitude reached 2^32, past which its digits no longer count.
enum class Saturation : bool { within, past };

// A number as it was written, before its 16-bit wrap: its sign and the
// magnitude of its digits, which past 32 bits is only known to be so.
struct Written {
  std::uint32_t magnitude = 0;  // when within 32 bits
  Saturation saturation = Saturation::within;
  Sign sign = Sign::positive;
};

struct Values {
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::int16_t c = 0;
  int count = 0;            // how many of a, b, c were read; the others hold 0
  int error = 0;            // the error number of a read that failed, which ends the reading
  Written written[3] = {};  // a, b and c as written, for whoever shows their wrap
};

// Space, tab, line feed, vertical tab, form feed and carriage return; no
// other byte, whatever the locale says. Blanks come between numbers, and end
// a word that is not one.
constexpr bool is_blank(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// A line ends at a line feed, at a carriage return, or at the two together
// (CR LF), each of which is one line end: 1 where `byte` ends a line that
// the byte `before` it did not already end, 0 elsewhere. Every run of
// blanks that a scan counts begins after a byte that is no blank (or at the
// start), so a CR LF is never split between two counts.
constexpr unsigned line_end_at(int byte, int before) {
  return static_cast<unsigned>(byte == '\r') | static_cast<unsigned>(byte == '\n' && before != '\r');
}

// A count of line ends: 64 bits, which no input can run past.
using Lines = std::uint64_t;

// The 16-bit value of one number: the low 16 bits of its magnitude, or of
// the magnitude's 32-bit negation after a "-". Past 32 bits it stands for
// 2^31 - 1, or -2^31 after a "-": it reads as -1, or as 0 after a "-".
std::int16_t narrow(const Written& number);

// What stood where a number was expected. A number whose digits a failed
// read cut short is `error`, as it may have gone on.
enum class Found : std::uint8_t { number, end, other, error };

struct Scan {
  Found found;
  std::int16_t value;  // the number's, when one was found
  Written written;     // the number's, when one was found
};

// The bytes of a word already taken when it turned out to be no number: a
// sign that no digit followed, or a sign and digits that something other
// than a blank followed. Its first `room` bytes are kept, for the line that
// quotes the word, and `more` tells whether it went on past them; the next
// byte of the input is the word's next.
struct Taken {
  static constexpr std::size_t room = 20;
  char bytes[room];
  std::size_t size;
  bool more;
};

// One number after any blanks: an optional sign and one or more digits.
// Each line end among the blanks (LF, CR or CR LF) adds one to `lines`.
//
// Without `word`, as the dialogue reads: the number ends at the first byte
// that is not a digit, which stays unread, as does the byte that is not a
// digit at `other`.
//
// With `word`, as a batch reads: a number is a word of its own, and ends at
// a blank, which stays unread, or at the end of the input. A word that
// starts like one and goes on (3.5, 12x, 1,2) is `other`, with what was
// taken of it in `word`; so is a sign that no digit follows.
Scan scan_number(ByteSource& in, Lines& lines, Taken* word = nullptr);

// A triple's numbers as written, where each is the text of its value as a
// row shows it: its bytes from the first (the first in memory the lowest
// of the word) and their count, at most six; a count of 0 where it is not
// (a "+", a leading zero, "-0", or a number that wraps).
struct ValueTexts {
  std::uint64_t bytes[3];
  unsigned size[3];
  // Where each of the three is its value's text and one blank stands
  // between them, and the triple lies early enough in the bytes read: its
  // line from the first word's first byte, of which a row may copy 32
  // bytes, and the place of the blank that ends each word, counted from
  // there (the last below 32); else nullptr, and only bytes and size tell.
  const unsigned char* line;
  unsigned end[3];
};

#if defined(ABCEVAL_BY_WORDS)
// A batch's next triple taken at once, where it lies whole in the bytes of
// the last refill and each number is a sign and one to seven digits ending
// at a blank (a blank may not be the last byte there): each value, as
// scan_number with a `word` gives it, and the line it stands on (`at`,
// counted on from `lines`), with `lines` and the input where three
// scan_number calls leave them. Otherwise false, with nothing taken, for
// scan_number to read the triple.
//
// With `texts`, each number's word, where it is the text of its value as a
// row shows it (see ValueTexts).
bool scan_triple(ByteSource& in, Lines& lines, std::int16_t (&values)[3], Lines (&at)[3], ValueTexts* texts = nullptr);
#endif

#if defined(ABCEVAL_BY_VECTORS)
// scan_triple as x86-64 takes it first, from one look at the 32 bytes
// where the triple starts, while the last refill holds 64 from there, for
// the line a batch nearly always has: three numbers that are their values'
// texts (no "+", no leading zero, no "-0", none that wraps), one blank
// between them, and blanks before them with at most one line end. The same
// values, lines and place to go on as scan_triple's, and the line in
// `texts` (its `line` and `end`; its `bytes` and `size` are left as they
// were). Else false, with nothing taken, for scan_triple; `values`, `at`
// and `texts` may have been written. Its own file, the one compiled with
// the vector registers allowed.
bool scan_triple_by_vectors(ByteSource& in, Lines& lines, std::int16_t (&values)[3], Lines (&at)[3],
                            ValueTexts& texts);
#endif

// Reads up to three integers, stopping at the end of the input or at the
// first thing that cannot start one. The byte that ends the third number
// stays unread, and nothing after it is taken in.
Values read_values(ByteSource& in);

}  // namespace abceval
